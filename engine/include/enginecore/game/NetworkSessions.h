#pragma once
// The game object's bookkeeping of network sessions: every (local client,
// replicators manager, messenger) triple the lobby asked for and that was not
// destroyed yet, the most recent one being current, and the process-wide
// network debug switches. The objects themselves come from a session maker
// that the network layer installs; without one no session can be created and
// the current objects stay null.
#include "enginecore/Export.h"

#include "ksl/string.h"

#include <cstdint>
#include <list>

namespace Net {
class ILobbyLocalClient;
}

/// One session's objects, opaque here.
struct SNetworkSession {
    void* m_LocalClient = nullptr;
    void* m_ReplicatorsManager = nullptr;
    void* m_MessageTransport = nullptr;
    /// The client's face as the lobby knows it.
    Net::ILobbyLocalClient* m_LobbyFace = nullptr;
};

/// Makes and ends the objects of a session (the network layer's side).
class ENGINE_API INetworkSessionMaker {
public:
    virtual ~INetworkSessionMaker();
    /// Creates client, replicators manager and messenger, and starts the
    /// client when it is ready; false when the client could not be made.
    virtual bool Create(int32_t clientValue, SNetworkSession& session) = 0;
    /// Stops the client, then destroys messenger, replicators manager and client.
    virtual void Destroy(SNetworkSession& session) = 0;
};

class ENGINE_API CNetworkSessions {
public:
    ~CNetworkSessions() { CloseAll(); }
    void SetMaker(INetworkSessionMaker* maker) { m_Maker = maker; }

    /// The lobby's "create": a new triple becomes current. False (logged)
    /// without a session maker or when it fails.
    bool Create(int32_t clientValue);
    /// The lobby's "destroy": ends every triple of that client; the current
    /// objects are cleared only when it was the current client. Returns the
    /// current client's face afterwards (null when none).
    Net::ILobbyLocalClient* Destroy(Net::ILobbyLocalClient* face);
    /// Ends every triple in order and clears the current objects.
    void CloseAll();

    const SNetworkSession& GetCurrent() const { return m_Current; }
    size_t GetCount() const { return m_Sessions.size(); }

private:
    INetworkSessionMaker* m_Maker = nullptr;
    std::list<SNetworkSession> m_Sessions;
    SNetworkSession m_Current;
};

/// The network layer's debug switches, one record per process.
struct ENGINE_API SNetworkDebugSettings {
    int32_t m_DebugSocket = 0;
    ksl::string m_DebugSocketAddress;
    bool m_KeepConnections = false;
    uint32_t m_ConnectionValues[2] = {0, 0};
    uint32_t m_ConnectionTimeout = 10000;
    bool m_ConnectionFlag = true;
    uint32_t m_ConnectionLimits[2] = {50, 1150};

    static SNetworkDebugSettings& Get();
    /// Sets the flag; an address (when given) replaces the old one.
    void EnableDebugSocket(bool enable, const char* address);
    /// The first two connection values 0, the timeout 10,000.
    void ResetConnectionValues();
};
