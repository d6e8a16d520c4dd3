#pragma once
// Client tasks: session events that the lobby's client update handles. Read
// through IClientTask only; deleting a record frees its data block and name.
#include "enginecore/Export.h"
#include "enginecore/kernel/lobbytasks/LobbyTypes.h"

#include "ksl/string.h"

#include <cstdint>

namespace EClientTask {
enum TYPE : int32_t {
    JoinRemoteClient = 1,
    JoinLocalClient = 2,
    LeaveRemoteClient = 3,
    LocalClientLeft = 4,
    LocalClientJoined = 5,
    CheckCanConnectAnotherClient = 6,
    NewRemoteClientAccepted = 7,
    NewRemoteClientRejected = 8,
    RemoteClientJoined = 9,
    RemoteClientLeft = 10,
    MigrateSessionOnMaster = 11,
    MigrateSessionOnClient = 12,
    ModifySession = 13,
    AddressChanged = 14,
};
} // namespace EClientTask

class ENGINE_API IClientTask {
public:
    virtual int32_t GetKind() const = 0;
    virtual const SPlayerId& GetPlayerId() const = 0;
    virtual int32_t GetClientIndex() const = 0;
    virtual const SGameAddress& GetGameAddress() const = 0;
    /// Value C, read as a byte.
    virtual uint8_t GetFlag() const = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual uint32_t GetDataSize() const = 0;
    virtual int32_t GetReason() const = 0;
    virtual const ksl::wstring& GetName() const = 0;
    /// Value C again (the same field).
    virtual uint8_t GetFlag2() const = 0;
    virtual int32_t GetValueD() const = 0;
    virtual int32_t GetValueE() const = 0;
    virtual int32_t GetLocalIndex() const = 0;
    /// Value F: the team.
    virtual int32_t GetTeam() const = 0;
    virtual ~IClientTask();
};

struct ENGINE_API SClientTask : public IClientTask {
    int32_t m_Kind;
    SPlayerId m_Player;
    int32_t m_ClientIndex = -1;
    SGameAddress m_Game;
    uint8_t m_Flag = 0; ///< value C
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    int32_t m_Reason = EDisconnectReason::Unknown;
    ksl::wstring m_Name;
    int32_t m_ValueD = 0;
    int32_t m_ValueE = 0;
    int32_t m_LocalIndex = -1;
    int32_t m_Team = 0; ///< value F

    explicit SClientTask(int32_t kind) : m_Kind(kind) {}
    ~SClientTask() override;
    SClientTask(const SClientTask&) = delete;
    SClientTask& operator=(const SClientTask&) = delete;

    void SetData(const void* data, uint32_t size);

    int32_t GetKind() const override { return m_Kind; }
    const SPlayerId& GetPlayerId() const override { return m_Player; }
    int32_t GetClientIndex() const override { return m_ClientIndex; }
    const SGameAddress& GetGameAddress() const override { return m_Game; }
    uint8_t GetFlag() const override { return m_Flag; }
    const uint8_t* GetData() const override { return m_Data; }
    uint32_t GetDataSize() const override { return m_DataSize; }
    int32_t GetReason() const override { return m_Reason; }
    const ksl::wstring& GetName() const override { return m_Name; }
    uint8_t GetFlag2() const override { return m_Flag; }
    int32_t GetValueD() const override { return m_ValueD; }
    int32_t GetValueE() const override { return m_ValueE; }
    int32_t GetLocalIndex() const override { return m_LocalIndex; }
    int32_t GetTeam() const override { return m_Team; }
};

struct ENGINE_API SJoinRemoteClientTask : SClientTask {
    SJoinRemoteClientTask(int32_t localIndex, int32_t clientIndex, const SPlayerId& player, const SGameAddress& game,
                          const ksl::wstring& name, int32_t flag, int32_t team);
};
struct ENGINE_API SJoinLocalClientTask : SClientTask {
    explicit SJoinLocalClientTask(int32_t localIndex);
};
struct ENGINE_API SLeaveRemoteClientTask : SClientTask {
    SLeaveRemoteClientTask(int32_t clientIndex, int32_t flag, int32_t reason);
};
struct ENGINE_API SLocalClientLeftTask : SClientTask {
    explicit SLocalClientLeftTask(int32_t reason);
};
struct ENGINE_API SLocalClientJoinedTask : SClientTask {
    SLocalClientJoinedTask();
};
struct ENGINE_API SCheckCanConnectAnotherClientTask : SClientTask {
    SCheckCanConnectAnotherClientTask(const SPlayerId& player, int32_t team);
};
struct ENGINE_API SNewRemoteClientAcceptedTask : SClientTask {
    explicit SNewRemoteClientAcceptedTask(const SPlayerId& player);
};
struct ENGINE_API SNewRemoteClientRejectedTask : SClientTask {
    SNewRemoteClientRejectedTask(const SPlayerId& player, int32_t reason);
};
struct ENGINE_API SRemoteClientJoinedTask : SClientTask {
    explicit SRemoteClientJoinedTask(int32_t clientIndex);
};
struct ENGINE_API SRemoteClientLeftTask : SClientTask {
    SRemoteClientLeftTask(int32_t clientIndex, int32_t reason);
};
struct ENGINE_API SMigrateSessionOnMasterTask : SClientTask {
    SMigrateSessionOnMasterTask();
};
struct ENGINE_API SMigrateSessionOnClientTask : SClientTask {
    SMigrateSessionOnClientTask(int32_t clientIndex, const void* data, uint32_t size, const SGameAddress& game);
};
struct ENGINE_API SModifySessionTask : SClientTask {
    SModifySessionTask(int32_t valueD, int32_t valueE);
};
struct ENGINE_API SAddressChangedTask : SClientTask {
    SAddressChangedTask();
};
