#pragma once
// Main-thread tasks: results that the main thread delivers to the game. Read
// through IMainThreadTask only; deleting a record destroys its session
// description and frees its name.
#include "enginecore/Export.h"
#include "enginecore/kernel/lobbytasks/GameSearchResult.h"
#include "enginecore/kernel/lobbytasks/LobbyTypes.h"

#include "ksl/string.h"

#include <cstdint>

namespace Net {
class ILobbyLocalClient;
}

namespace EMainThreadTask {
enum TYPE : int32_t {
    RemoteClientStartedJoining = 1,
    RemoteClientFailedJoining = 2,
    RemoteClientJoined = 3,
    RemoteClientLeft = 4,
    Disconnected = 5,
    Connected = 6,
    SessionCreateFailure = 7,
    SessionCreateSuccess = 8,
    ReleaseNetworkObjects = 9,
    BecameMaster = 10,
    NewMaster = 11,
    ClearCashedSessionClients = 12,
    GamePresenceOffline = 15,
    ProfileSaveStart = 20,
    ProfileSaveSuccess = 21,
    ProfileSaveFailure = 22,
    AntiCheat = 32,
};
} // namespace EMainThreadTask

class ENGINE_API IMainThreadTask {
public:
    virtual int32_t GetKind() const = 0;
    virtual const SPlayerId& GetPlayerId() const = 0;
    virtual int32_t GetClientIndex() const = 0;
    virtual const ksl::wstring& GetName() const = 0;
    virtual const ksl::wstring& GetName2() const = 0;
    virtual const SGameAddress& GetGameAddress() const = 0;
    /// Disconnect reason or failure code.
    virtual int32_t GetReason() const = 0;
    /// Value G: the lobby mode of a session result.
    virtual int32_t GetMode() const = 0;
    virtual int32_t GetProfileIndex() const = 0;
    /// Value H, read as a byte.
    virtual uint8_t GetFlag() const = 0;
    virtual uint8_t GetFlag2() const = 0;
    virtual ~IMainThreadTask();
    virtual const SGameSearchResult& GetSession() const = 0;
    virtual const ksl::wstring& GetName3() const = 0;
    /// The lobby's network object handed over for release.
    virtual Net::ILobbyLocalClient* GetLocalClient() const = 0;
    /// Value I: the team.
    virtual int32_t GetTeam() const = 0;
};

struct ENGINE_API SMainThreadTask : public IMainThreadTask {
    int32_t m_Kind;
    SPlayerId m_Player;
    int32_t m_ClientIndex = -1;
    ksl::wstring m_Name;
    SGameAddress m_Game;
    int32_t m_Reason = EDisconnectReason::Unknown;
    int32_t m_Mode = 0; ///< value G
    uint8_t m_Flag = 0; ///< value H
    int32_t m_ProfileIndex = 0;
    SGameSearchResult m_Session;
    Net::ILobbyLocalClient* m_LocalClient = nullptr;
    int32_t m_Team = 0; ///< value I

    explicit SMainThreadTask(int32_t kind) : m_Kind(kind) {}
    ~SMainThreadTask() override;
    SMainThreadTask(const SMainThreadTask&) = delete;
    SMainThreadTask& operator=(const SMainThreadTask&) = delete;

    int32_t GetKind() const override { return m_Kind; }
    const SPlayerId& GetPlayerId() const override { return m_Player; }
    int32_t GetClientIndex() const override { return m_ClientIndex; }
    const ksl::wstring& GetName() const override { return m_Name; }
    const ksl::wstring& GetName2() const override { return m_Name; }
    const SGameAddress& GetGameAddress() const override { return m_Game; }
    int32_t GetReason() const override { return m_Reason; }
    int32_t GetMode() const override { return m_Mode; }
    int32_t GetProfileIndex() const override { return m_ProfileIndex; }
    uint8_t GetFlag() const override { return m_Flag; }
    uint8_t GetFlag2() const override { return m_Flag; }
    const SGameSearchResult& GetSession() const override { return m_Session; }
    const ksl::wstring& GetName3() const override { return m_Name; }
    Net::ILobbyLocalClient* GetLocalClient() const override { return m_LocalClient; }
    int32_t GetTeam() const override { return m_Team; }
};

struct ENGINE_API SRemoteClientStartedJoiningMainThreadTask : SMainThreadTask {
    SRemoteClientStartedJoiningMainThreadTask(const SPlayerId& player, int32_t clientIndex, const SGameAddress& game,
                                              const ksl::wstring& name, uint8_t flag, int32_t team);
};
struct ENGINE_API SRemoteClientFailedJoiningMainThreadTask : SMainThreadTask {
    SRemoteClientFailedJoiningMainThreadTask(int32_t clientIndex, int32_t reason);
};
struct ENGINE_API SRemoteClientJoinedMainThreadTask : SMainThreadTask {
    explicit SRemoteClientJoinedMainThreadTask(int32_t clientIndex);
};
struct ENGINE_API SRemoteClientLeftMainThreadTask : SMainThreadTask {
    SRemoteClientLeftMainThreadTask(int32_t clientIndex, int32_t reason);
};
struct ENGINE_API SDisconnectedMainThreadTask : SMainThreadTask {
    explicit SDisconnectedMainThreadTask(int32_t reason);
};
struct ENGINE_API SSessionCreateFailureMainThreadTask : SMainThreadTask {
    SSessionCreateFailureMainThreadTask(int32_t mode, int32_t reason);
};
struct ENGINE_API SSessionCreateSuccessMainThreadTask : SMainThreadTask {
    explicit SSessionCreateSuccessMainThreadTask(int32_t mode);
};
struct ENGINE_API SReleaseNetworkObjectsMainThreadTask : SMainThreadTask {
    explicit SReleaseNetworkObjectsMainThreadTask(Net::ILobbyLocalClient* localClient);
};
struct ENGINE_API SNewMasterMainThreadTask : SMainThreadTask {
    explicit SNewMasterMainThreadTask(int32_t clientIndex);
};
struct ENGINE_API SProfileSaveStartMainThreadTask : SMainThreadTask {
    explicit SProfileSaveStartMainThreadTask(int32_t profileIndex);
};
struct ENGINE_API SProfileSaveSuccessMainThreadTask : SMainThreadTask {
    explicit SProfileSaveSuccessMainThreadTask(int32_t profileIndex);
};
struct ENGINE_API SProfileSaveFailureMainThreadTask : SMainThreadTask {
    SProfileSaveFailureMainThreadTask(int32_t profileIndex, int32_t flag);
};

// Kinds that carry only their kind.
struct SConnectedMainThreadTask : SMainThreadTask {
    SConnectedMainThreadTask() : SMainThreadTask(EMainThreadTask::Connected) {}
};
struct SBecameMasterMainThreadTask : SMainThreadTask {
    SBecameMasterMainThreadTask() : SMainThreadTask(EMainThreadTask::BecameMaster) {}
};
struct SClearCashedSessionClientsMainThreadTask : SMainThreadTask {
    SClearCashedSessionClientsMainThreadTask() : SMainThreadTask(EMainThreadTask::ClearCashedSessionClients) {}
};
struct SGamePresenceOfflineMainThreadTask : SMainThreadTask {
    SGamePresenceOfflineMainThreadTask() : SMainThreadTask(EMainThreadTask::GamePresenceOffline) {}
};
