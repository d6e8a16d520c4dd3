#pragma once
// UniversalID: one packed 32-bit identifier behind a table of virtual
// operations (derived identifiers decode it their own way).
#include "enginecore/Export.h"

#include <cstdint>

class ENGINE_API UniversalID {
public:
    UniversalID() = default;
    explicit UniversalID(uint32_t packed) : m_Packed(packed) {}
    UniversalID(const UniversalID& other) : m_Packed(other.m_Packed) {}
    UniversalID& operator=(const UniversalID& other)
    {
        m_Packed = other.m_Packed;
        return *this;
    }
    virtual ~UniversalID();

    uint32_t GetPacked() const { return m_Packed; }

protected:
    uint32_t m_Packed = 0;
};
