#include "enginecore/game/InputResultText.h"

namespace {
struct SResultText {
    uint32_t m_Code;
    const char* m_Text;
};

// Searched in order: where codes repeat, the first entry answers.
const SResultText RESULT_TEXTS[] = {
    {0x00000001u, "Buffer overflowed"},
    {0x00000003u, "Download skipped"},
    {0x00000004u, "Effect restarted"},
    {0x00000001u, "No effect"},
    {0x00000001u, "Not attached"},
    {0x00000002u, "This is polled device"},
    {0x00000001u, "Property change has no effect"},
    {0x00000008u, "Some parameters has been truncated"},
    {0x0000000Cu, "Effect truncated and restarted"},
    {0x800700AAu, "Device is acquired"},
    {0x800704DFu, "Device is already initialized"},
    {0x80070077u, "Bad driver"},
    {0x80070481u, "Unsupported release of DInput"},
    {0x80040201u, "Device is full"},
    {0x80040154u, "Device not registered"},
    {0x80040208u, "Effect is playing"},
    {0x80040204u, "Device has effects attached"},
    {0x80004005u, "Generic error"},
    {0x80070005u, "Event handle already exists"},
    {0x80040206u, "Effect data is incomplete"},
    {0x8007001Eu, "Access to input device has been lost"},
    {0x80070057u, "Invalid parameter"},
    {0x80040202u, "Not all requested information fitted the buffer"},
    {0x80040110u, "No aggregation available"},
    {0x80004002u, "Interface not supported by object"},
    {0x8007000Cu, "Device is not acquired"},
    {0x80040207u, "This is not buffered device"},
    {0x80040203u, "Effect is not downloaded"},
    {0x80040205u, "Device must be acquired in exclusive mode"},
    {0x80070002u, "Object not found"},
    {0x80070015u, "Object not initialized"},
    {0x80070002u, "Object not found"},
    {0x8007047Eu, "Newer DI version required"},
    {0x80070005u, "Other application has priority"},
    {0x8007000Eu, "Out of memory"},
    {0x80070005u, "Property is read only"},
    {0x80004001u, "Unsupported"},
    {0x00000000u, "OK"},
};
} // namespace

const char* DirectInputResultText(uint32_t code)
{
    for (const SResultText& entry : RESULT_TEXTS)
        if (entry.m_Code == code)
            return entry.m_Text;
    return "dinput returned unrecognized error";
}
