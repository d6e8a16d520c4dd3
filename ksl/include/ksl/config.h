#pragma once
// Build configuration of the core containers: the export attribute for the
// few out-of-line pieces that vfsys provides to every deliverable.

#if defined(_WIN32)
#  if defined(VFSYS_BUILD)
#    define KSL_RUNTIME_API __declspec(dllexport)
#  else
#    define KSL_RUNTIME_API __declspec(dllimport)
#  endif
#else
#  define KSL_RUNTIME_API __attribute__((visibility("default")))
#endif
