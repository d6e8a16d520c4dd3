#pragma once
// Symbols of the shared capture library (one copy of the codec chooser and
// of the capture-device factory for the engine and its tests).
#if defined(_WIN32)
#if defined(PLATFORMCAPTURE_BUILD)
#define PLATFORMCAPTURE_API __declspec(dllexport)
#else
#define PLATFORMCAPTURE_API __declspec(dllimport)
#endif
#else
#define PLATFORMCAPTURE_API __attribute__((visibility("default")))
#endif
