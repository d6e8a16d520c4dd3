#include "enginecore/game/NetworkSessions.h"

#include "vfsys/Log.h"

INetworkSessionMaker::~INetworkSessionMaker() = default;

bool CNetworkSessions::Create(int32_t clientValue)
{
    if (m_Maker == nullptr) {
        LOG_LINE(Log::ELevel::WARN, "Net", "No network layer: the session objects are not created\n");
        return false;
    }
    SNetworkSession session;
    if (!m_Maker->Create(clientValue, session)) {
        LOG_LINE(Log::ELevel::ERRR, "Net", "The session objects could not be created\n");
        return false;
    }
    m_Sessions.push_back(session);
    m_Current = session;
    return true;
}

Net::ILobbyLocalClient* CNetworkSessions::Destroy(Net::ILobbyLocalClient* face)
{
    for (auto it = m_Sessions.begin(); it != m_Sessions.end();) {
        if (it->m_LobbyFace == face) {
            if (m_Maker != nullptr)
                m_Maker->Destroy(*it);
            it = m_Sessions.erase(it);
        }
        else {
            ++it;
        }
    }
    if (face != nullptr && face == m_Current.m_LobbyFace)
        m_Current = SNetworkSession();
    return m_Current.m_LobbyFace;
}

void CNetworkSessions::CloseAll()
{
    if (m_Maker != nullptr)
        for (SNetworkSession& session : m_Sessions)
            m_Maker->Destroy(session);
    m_Sessions.clear();
    m_Current = SNetworkSession();
}

SNetworkDebugSettings& SNetworkDebugSettings::Get()
{
    static SNetworkDebugSettings s_Settings;
    return s_Settings;
}

void SNetworkDebugSettings::EnableDebugSocket(bool enable, const char* address)
{
    m_DebugSocket = enable ? 1 : 0;
    if (address != nullptr)
        m_DebugSocketAddress = address;
}

void SNetworkDebugSettings::ResetConnectionValues()
{
    m_ConnectionValues[0] = 0;
    m_ConnectionValues[1] = 0;
    m_ConnectionTimeout = 10000;
}
