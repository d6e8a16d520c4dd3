#pragma once
// Export marker of libgamelogic: everything else stays hidden.
#if defined(_WIN32)
#if defined(GAMELOGIC_BUILD)
#define GAMELOGIC_API __declspec(dllexport)
#else
#define GAMELOGIC_API __declspec(dllimport)
#endif
#else
#define GAMELOGIC_API __attribute__((visibility("default")))
#endif
