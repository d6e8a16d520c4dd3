#pragma once
// MapId: names a map by its content source (base game or a downloadable
// pack) and its index within that source, packed as an animation id packs its
// source. Compared as signed values, so the invalid id (-1) sorts first.
#include "enginecore/types/AnimId.h"
#include "enginecore/types/UniversalID.h"

#include <cstdint>

class MapId : public UniversalID {
public:
    static constexpr uint32_t INVALID = 0xFFFFFFFFu;

    MapId() : UniversalID(INVALID) {}
    /// `source` is the content source (EGameDlc), -2 upwards.
    MapId(int32_t source, int32_t index) : UniversalID(uint32_t(index) | (uint32_t(source + 2) << 16)) {}
    MapId(const MapId& other) = default;
    MapId& operator=(const MapId& other) = default;

    bool operator==(const MapId& o) const { return m_Packed == o.m_Packed; }
    bool operator!=(const MapId& o) const { return m_Packed != o.m_Packed; }
    bool operator<(const MapId& o) const { return int32_t(m_Packed) < int32_t(o.m_Packed); }
    bool operator!() const { return m_Packed == INVALID; }
    bool IsValid() const { return m_Packed != INVALID; }
};
