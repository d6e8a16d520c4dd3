#pragma once
// One found game: the host's address, its advertised session properties, its
// players and what the search measured. Copies are deep.
#include "enginecore/Export.h"
#include "enginecore/kernel/lobbytasks/LobbyTypes.h"

#include "ksl/string.h"
#include "ksl/vector.h"

struct ENGINE_API SGameSearchResult {
    /// Memory category of the record's lists.
    static constexpr EMem::TYPE LIST_CATEGORY = static_cast<EMem::TYPE>(39);

    int32_t m_QueryId = -1;
    int32_t m_SerialId = 0;
    SGameAddress m_Address;
    SPlayerId m_MasterId;
    ksl::wstring m_ServerName;
    ksl::vector<SFoundPlayer> m_Friends{LIST_CATEGORY};
    ksl::vector<SFoundPlayer> m_OtherPlayers{LIST_CATEGORY};
    ksl::vector<SGameProperty> m_Properties{LIST_CATEGORY};
    uint8_t m_FoundByFriend = 0;
    uint8_t m_Flag2 = 0;
    uint32_t m_PlayersCount = 0;
    ksl::string m_PlayerNames[3];
    ksl::vector<uint64_t> m_Values{LIST_CATEGORY};
    uint32_t m_QoSMode = 0;
    int32_t m_PingMs = -1;
    float m_FoundTime = -1.0f;

    /// Back to the defaults; the lists are emptied but keep their storage.
    void Reset();
};
