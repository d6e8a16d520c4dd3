#pragma once
// The lobby's small value types that its task records carry: game addresses,
// player ids, session property values, found players and disconnect reasons.
// All are copied by value.
#include "ksl/string.h"

#include <cstdint>
#include <cstring>

namespace EDisconnectReason {
/// Why a client left a session; Unknown is the default of every record.
enum TYPE : int32_t {
    None = 0,
    Unknown = 93,
};
} // namespace EDisconnectReason

/// The address of a game's host (96 bytes). The default (empty) form has -1
/// in its leading word, port 43112 and zero everywhere else.
struct SGameAddress {
    static constexpr uint32_t DEFAULT_PORT = 43112;

    int32_t m_Marker = -1;
    uint8_t m_IsSteam = 0;
    uint8_t m_FromRequest = 0;
    uint8_t m_Pad[2] = {0, 0};
    uint32_t m_Ip = 0; ///< IPv4, network byte order
    uint32_t m_Port = DEFAULT_PORT;
    uint8_t m_PlatformData[40] = {};
    uint64_t m_Reserved[3] = {0, 0, 0};
    uint64_t m_LobbyId = 0;
    uint64_t m_SteamId = 0;

    /// True when address, platform data and reserved words are zero; port
    /// and Steam id do not count.
    bool IsEmpty() const
    {
        if (m_Ip != 0 || m_Reserved[0] != 0 || m_Reserved[1] != 0 || m_Reserved[2] != 0)
            return false;
        for (uint8_t b : m_PlatformData)
            if (b != 0)
                return false;
        return true;
    }
};
static_assert(sizeof(SGameAddress) == 96, "game address record is 96 bytes");

/// A player identity: a 64-bit id (0 when empty) and flags (bit 0: valid).
struct SPlayerId {
    static constexpr uint8_t FLAG_VALID = 0x01;

    uint64_t m_Id = 0;
    uint8_t m_Flags = 0;

    bool IsValid() const { return (m_Flags & FLAG_VALID) != 0; }
    /// Two ids are the same player when their low 48 bits agree.
    bool IsSamePlayer(const SPlayerId& other) const { return ((m_Id ^ other.m_Id) & 0x0000FFFFFFFFFFFFull) == 0; }
};

/// One typed session property value (four 64-bit words).
struct SGameProperty {
    /// Type codes.
    enum EType : uint8_t {
        CONTEXT = 0,
        INT32 = 1,
        INT64 = 2,
        DOUBLE = 3,
        TEXT = 4,
        FLOAT = 5,
        NONE = 255
    };

    uint64_t m_Id = 0xFFFFFFFFu; ///< property id in the low 32 bits; 0xFFFFFFFF unset
    uint64_t m_Type = NONE;      ///< type code in the low 8 bits
    uint64_t m_Value = 0;
    uint64_t m_Extra = 0;
};

/// One player of a found game.
struct SFoundPlayer {
    using ksl_relocatable = void; // holds no pointer into itself

    SPlayerId m_Player;
    ksl::wstring m_Name;
};
