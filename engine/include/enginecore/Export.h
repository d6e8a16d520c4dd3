#pragma once
// Export marker of libenginecore: everything else stays hidden.
#if defined(_WIN32)
#if defined(ENGINE_BUILD)
#define ENGINE_API __declspec(dllexport)
#else
#define ENGINE_API __declspec(dllimport)
#endif
#else
#define ENGINE_API __attribute__((visibility("default")))
#endif
