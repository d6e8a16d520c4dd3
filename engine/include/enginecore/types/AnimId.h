#pragma once
// Packed identifiers of animations and campaigns. Both default to
// 0xFFFFFFFF (no id) and compare as unsigned 32-bit values.
//
// An animation id keeps its content source (base game, or a downloadable
// pack) in the upper 16 bits as source + 2, so that source -2 packs to 0,
// and the source's local id in the lower 16 bits.
#include <cstdint>

template <class Tag>
class TBaseAnimId {
public:
    static constexpr uint32_t NONE = 0xFFFFFFFFu;

    constexpr TBaseAnimId() = default;
    constexpr explicit TBaseAnimId(uint32_t value) : m_Value(value) {}

    static constexpr TBaseAnimId FromIndex(uint32_t index) { return TBaseAnimId(index); }
    constexpr uint32_t GetValue() const { return m_Value; }

    constexpr bool operator==(const TBaseAnimId& o) const { return m_Value == o.m_Value; }
    constexpr bool operator!=(const TBaseAnimId& o) const { return m_Value != o.m_Value; }
    constexpr bool operator<(const TBaseAnimId& o) const { return m_Value < o.m_Value; }
    constexpr bool operator<=(const TBaseAnimId& o) const { return m_Value <= o.m_Value; }
    constexpr bool operator>(const TBaseAnimId& o) const { return m_Value > o.m_Value; }
    constexpr bool operator>=(const TBaseAnimId& o) const { return m_Value >= o.m_Value; }
    constexpr TBaseAnimId& operator++()
    {
        ++m_Value;
        return *this;
    }

protected:
    uint32_t m_Value = NONE;
};

struct SCampaignIdTag;
using CampaignId = TBaseAnimId<SCampaignIdTag>;

struct SAnimIdTag;

class TAnimId : public TBaseAnimId<SAnimIdTag> {
public:
    constexpr TAnimId() = default;
    /// `source` is the content source (EGameDlc), -2 to 65533.
    constexpr TAnimId(int32_t source, uint16_t localId) : TBaseAnimId(Pack(source, localId)) {}

    static constexpr uint32_t Pack(int32_t source, uint16_t localId)
    {
        return static_cast<uint32_t>(localId) | (static_cast<uint32_t>(source) * 65536u + 131072u);
    }
    constexpr int32_t GetSource() const { return static_cast<int16_t>(static_cast<uint16_t>(m_Value >> 16)) - 2; }
    constexpr uint16_t GetLocalID() const { return static_cast<uint16_t>(m_Value & 0xFFFFu); }
};
