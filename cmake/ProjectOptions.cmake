# Compile options shared by every target of the project's own code.
add_library(project_options INTERFACE)
target_compile_options(project_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-unused-parameter>
  $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
target_compile_definitions(project_options INTERFACE $<$<CONFIG:Debug>:KSL_ENABLE_ASSERTS=1>)

# The shipped libraries run without exceptions; tests keep them for GoogleTest.
add_library(project_library_options INTERFACE)
target_link_libraries(project_library_options INTERFACE project_options)
target_compile_options(project_library_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>)
# Deliverables record their link-time dependencies even before they call into
# them, so the load order of the libraries is the one the design fixes.
target_link_options(project_library_options INTERFACE -Wl,--no-undefined -Wl,--no-as-needed)

# add_deliverable_library(<name> <SHARED|MODULE> EXPORT_DEFINE <macro>)
# A deliverable builds with hidden visibility; <macro> marks its own exports.
function(add_deliverable_library name kind export_define)
  add_library(${name} ${kind})
  target_link_libraries(${name} PRIVATE project_library_options)
  target_compile_definitions(${name} PRIVATE ${export_define})
endfunction()
