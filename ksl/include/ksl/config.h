#pragma once
// Build configuration of the core containers: the export attribute for the
// few out-of-line pieces that vfsys provides to every deliverable.

#if defined(_WIN32)
#if defined(VFSYS_BUILD)
#define KSL_RUNTIME_API __declspec(dllexport)
#else
#define KSL_RUNTIME_API __declspec(dllimport)
#endif
#else
#define KSL_RUNTIME_API __attribute__((visibility("default")))
#endif

// Visibility of the header-only class templates that appear in other
// deliverables' exported templates (a template instantiated over a hidden type
// is hidden too, whatever its own attribute says).
#if defined(_WIN32)
#define KSL_TYPE_VISIBLE
#else
#define KSL_TYPE_VISIBLE __attribute__((visibility("default")))
#endif
