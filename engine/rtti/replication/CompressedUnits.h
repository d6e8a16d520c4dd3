#pragma once
// The packable units of replicated fields: one per ranged value or vector
// component, with its value count and its digit in both directions.
#include "enginecore/rtti/RTTIField.h"
#include "enginecore/rtti/RTTIFieldCompressed.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace repl_detail {

/// Bytes of the value area a field's byte form is handed in.
constexpr int VALUE_AREA = 32;

struct SUnit {
    const CRTTIField* m_Field = nullptr;
    int32_t m_Kind = 0; ///< 0: the field's raw bytes
    uint32_t m_Component = 0;
    uint64_t m_Count = 1; ///< value count N; 1 carries no information
    uint32_t m_Width = 0; ///< bits of the group this unit opens, else 0
};

inline const SCompressionComponent* FloatRecord(const CCompressionInfo* info, int32_t kind, uint32_t component)
{
    if (kind == ECompressedFieldType::FLOAT_RANGE) {
        const SCompressionRange<float>* r = info->GetRange<float>();
        static_assert(sizeof(SCompressionRange<float>) == sizeof(SCompressionComponent));
        return reinterpret_cast<const SCompressionComponent*>(r);
    }
    const SCompressionComponent* c = info->GetComponents(kind == ECompressedFieldType::VEC3_COMPONENTS ? 3 : 4);
    return c != nullptr ? c + component : nullptr;
}

/// Units of a kind: 0 for kinds this form leaves out.
inline uint32_t UnitsOfKind(int32_t kind)
{
    switch (kind) {
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10: return 1;
    case 11: return 3;
    case 12: return 4;
    default: return 0;
    }
}

template <class T>
uint64_t IntCount(const CCompressionInfo* info)
{
    const SCompressionRange<T>* r = info->GetRange<T>();
    if (r == nullptr || !(r->m_Min < r->m_Max))
        return 1;
    if constexpr (std::is_same_v<T, bool>) {
        return r->m_Count >= 2 ? 2 : (r->m_Count < 0 ? 2 : 1);
    }
    else {
        // A full 32-bit range counts 2^32 values, which wrapped to 0.
        const uint64_t n = static_cast<uint32_t>(r->m_Count);
        if (n == 0 && sizeof(T) == 4)
            return uint64_t(1) << 32;
        return n == 0 ? 1 : n;
    }
}

inline uint64_t UnitCount(const CCompressionInfo* info, int32_t kind, uint32_t component)
{
    if (info == nullptr)
        return 1;
    switch (kind) {
    case 3: return IntCount<int32_t>(info);
    case 4: return IntCount<uint32_t>(info);
    case 5: return IntCount<int16_t>(info);
    case 6: return IntCount<uint16_t>(info);
    case 7: return IntCount<int8_t>(info);
    case 8: return IntCount<uint8_t>(info);
    case 9: return IntCount<bool>(info);
    default: break;
    }
    const SCompressionComponent* c = FloatRecord(info, kind, component);
    if (c == nullptr || c->m_Count < 2 || !(c->m_Max > c->m_Min))
        return 1;
    return static_cast<uint64_t>(c->m_Count);
}

template <class T>
uint64_t IntIndex(const CCompressionInfo* info, const uint8_t* area, uint64_t count)
{
    const SCompressionRange<T>* r = info->GetRange<T>();
    T value{};
    if constexpr (std::is_same_v<T, bool>) {
        value = area[0] != 0;
    }
    else {
        std::memcpy(&value, area, sizeof(T));
    }
    const T clamped = value < r->m_Min ? r->m_Min : (r->m_Max < value ? r->m_Max : value);
    const uint64_t index = static_cast<uint64_t>(static_cast<int64_t>(clamped) - static_cast<int64_t>(r->m_Min));
    return index < count ? index : count - 1;
}

template <class T>
void IntValue(const CCompressionInfo* info, uint64_t index, uint8_t* area)
{
    const SCompressionRange<T>* r = info != nullptr ? info->GetRange<T>() : nullptr;
    if (r == nullptr)
        return;
    int64_t v = static_cast<int64_t>(r->m_Min) + static_cast<int64_t>(index);
    if (v > static_cast<int64_t>(r->m_Max))
        v = static_cast<int64_t>(r->m_Max);
    if constexpr (std::is_same_v<T, bool>) {
        area[0] = v != 0 ? 1 : 0;
    }
    else {
        const T value = static_cast<T>(v);
        std::memcpy(area, &value, sizeof(T));
    }
}

/// The unit's value index in [0, count) read from the field's value area.
inline uint64_t UnitIndex(const SUnit& u, const uint8_t* area)
{
    if (u.m_Count <= 1)
        return 0;
    const CCompressionInfo* info = u.m_Field->GetCompressionInfo();
    switch (u.m_Kind) {
    case 3: return IntIndex<int32_t>(info, area, u.m_Count);
    case 4: return IntIndex<uint32_t>(info, area, u.m_Count);
    case 5: return IntIndex<int16_t>(info, area, u.m_Count);
    case 6: return IntIndex<uint16_t>(info, area, u.m_Count);
    case 7: return IntIndex<int8_t>(info, area, u.m_Count);
    case 8: return IntIndex<uint8_t>(info, area, u.m_Count);
    case 9: return IntIndex<bool>(info, area, u.m_Count);
    default: break;
    }
    const SCompressionComponent* c = FloatRecord(info, u.m_Kind, u.m_Component);
    float value = 0.0f;
    std::memcpy(&value, area + 4 * u.m_Component, sizeof(float));
    float x = value;
    if (!(value >= c->m_Min))
        x = c->m_Min; // NaN included
    else if (value > c->m_Max)
        x = c->m_Max;
    const float scale = static_cast<float>(u.m_Count - 1) / (c->m_Max - c->m_Min);
    const float q = scale * (x - c->m_Min) + 0.5f;
    const uint64_t index = q > 0.0f ? static_cast<uint64_t>(q) : 0u;
    return index < u.m_Count ? index : u.m_Count - 1;
}

/// Writes the value of a unit's index into the field's value area.
inline void UnitValue(const SUnit& u, uint64_t index, uint8_t* area)
{
    const CCompressionInfo* info = u.m_Field->GetCompressionInfo();
    switch (u.m_Kind) {
    case 3: IntValue<int32_t>(info, index, area); return;
    case 4: IntValue<uint32_t>(info, index, area); return;
    case 5: IntValue<int16_t>(info, index, area); return;
    case 6: IntValue<uint16_t>(info, index, area); return;
    case 7: IntValue<int8_t>(info, index, area); return;
    case 8: IntValue<uint8_t>(info, index, area); return;
    case 9: IntValue<bool>(info, index, area); return;
    default: break;
    }
    const SCompressionComponent* c = info != nullptr ? FloatRecord(info, u.m_Kind, u.m_Component) : nullptr;
    if (c == nullptr)
        return;
    float value = c->m_Min;
    if (u.m_Count > 1) {
        const float scale = static_cast<float>(u.m_Count - 1) / (c->m_Max - c->m_Min);
        value = static_cast<float>(index) / scale + c->m_Min;
    }
    std::memcpy(area + 4 * u.m_Component, &value, sizeof(float));
}

/// Bits needed for values below m (0 for m <= 1).
inline uint32_t GroupWidth(uint64_t m)
{
    uint32_t w = 0;
    while (w < 64 && (uint64_t(1) << w) < m)
        ++w;
    return w;
}

/// Lays out one class's fields as units and fixes each group's width. The
/// widths follow from the field list alone, so packing and unpacking agree
/// without sharing any state.
inline void BuildUnits(const ksl::vector<const CRTTIField*>& fields, ksl::vector<SUnit>& units)
{
    units.clear();
    uint64_t m = 1;
    int64_t open = -1;
    auto close = [&]() {
        if (open >= 0)
            units[static_cast<uint32_t>(open)].m_Width = GroupWidth(m);
        open = -1;
        m = 1;
    };
    for (const CRTTIField* f : fields) {
        const int32_t kind = f->GetCompressedFieldType();
        if (kind == 0) {
            close();
            SUnit raw;
            raw.m_Field = f;
            units.push_back(raw);
            continue;
        }
        const uint32_t n = UnitsOfKind(kind);
        for (uint32_t c = 0; c < n; ++c) {
            SUnit u;
            u.m_Field = f;
            u.m_Kind = kind;
            u.m_Component = c;
            u.m_Count = UnitCount(f->GetCompressionInfo(), kind, c);
            units.push_back(u);
            const int64_t index = static_cast<int64_t>(units.size()) - 1;
            if (open < 0)
                open = index;
            if (m * u.m_Count > 0xFFFFFFFFull || (u.m_Count >> 32) != 0) {
                close();
                open = index;
            }
            m *= u.m_Count;
        }
    }
    close();
}

} // namespace repl_detail
