// The found-game record's reset.
#include "enginecore/kernel/lobbytasks/GameSearchResult.h"

void SGameSearchResult::Reset()
{
    m_QueryId = -1;
    m_SerialId = 0;
    m_Address = SGameAddress();
    m_MasterId = SPlayerId();
    m_FoundByFriend = 0;
    m_Flag2 = 0;
    m_PlayersCount = 0;
    m_QoSMode = 0;
    m_PingMs = -1;
    m_FoundTime = -1.0f;
    m_ServerName.clear();
    for (ksl::string& name : m_PlayerNames)
        name.clear();
    m_Friends.clear();
    m_OtherPlayers.clear();
    m_Properties.clear();
}
