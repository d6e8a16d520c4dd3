#pragma once
// The class dump: every registered class with its fields, in a YAML-like
// text file (the engine's DumpRTTI writes "out/RTTI_dump.yaml"). Runs once on
// the start-up thread.
#include "enginecore/Export.h"

class ENGINE_API CRTTIDump {
public:
    /// Writes the dump through the file system. An empty name does nothing;
    /// a file that cannot be opened logs an ERRR line in "RTTI". False when
    /// nothing was written.
    static bool Dump(const char* fileName);
};
