#pragma once
// The expected operations of the services table in slot order, and the
// virtual slot each one actually occupies.
#include "enginecore/services/Tools.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct STestSlot {
    const char* m_Name;
    std::ptrdiff_t m_Slot;
};

/// The vtable slot of a virtual member function (Itanium C++ ABI: the
/// pointer holds 1 + the slot's byte offset); -1 for a non-virtual one.
template <class F>
std::ptrdiff_t SlotOf(F member)
{
    static_assert(sizeof(F) == 2 * sizeof(void*), "a member function pointer is two words");
    uintptr_t words[2];
    std::memcpy(words, &member, sizeof(words));
    if ((words[0] & 1) == 0)
        return -1;
    return std::ptrdiff_t((words[0] - 1) / sizeof(void*));
}

extern const char* const TOOLS_SLOT_NAMES[];
extern const uint32_t TOOLS_NAME_COUNT;
extern const STestSlot TOOLS_SLOTS[];
extern const uint32_t TOOLS_SLOT_COUNT;
