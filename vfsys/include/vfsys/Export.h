#pragma once
// Export marker of libvfsys: everything else stays hidden.
#if defined(_WIN32)
#if defined(VFSYS_BUILD)
#define VFSYS_API __declspec(dllexport)
#else
#define VFSYS_API __declspec(dllimport)
#endif
#else
#define VFSYS_API __attribute__((visibility("default")))
#endif
