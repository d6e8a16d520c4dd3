# add_area_bench(<target> SOURCES <files...> [LIBS <libs...>])
# Benchmarks are built by default and never registered with CTest.
find_package(benchmark REQUIRED)

function(add_area_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE project_options ksl ${ARG_LIBS} benchmark::benchmark)
endfunction()
