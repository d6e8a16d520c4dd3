#pragma once
// Lobby tasks: requests of the game that the lobby's update carries out.
// A producer builds a record with one of the constructors below and queues it
// under the family's lock; the consumer reads it through ILobbyTask only and
// deletes it through the virtual destructor, which frees its data block.
#include "enginecore/Export.h"
#include "enginecore/kernel/lobbytasks/LobbyTypes.h"

#include <cstdint>

class CLobbyScanner;

namespace ELobbyTask {
enum TYPE : int32_t {
    LeaveGame = 1,
    JoinGame = 2,
    CreateGame = 3,
    SuspendGame = 4,
    RestoreGame = 5,
    MigrateOnMaster = 6,
    MigrateOnClient = 7,
    ModifyGame = 8,
    CreateScanner = 9,
    DestroyScanner = 10,
    ModifyGameVisibility = 11,
    ApplySessionSetting = 12,
    InvitePartyToGame = 13,
    JoinPartyGame = 14,
    ConnectionCancelled = 15,
};
} // namespace ELobbyTask

/// Lobby mode of a request: 0 single player, 1 multiplayer, 2 local network.
class ENGINE_API ILobbyTask {
public:
    virtual int32_t GetKind() const = 0;
    virtual const SGameAddress& GetGameAddress() const = 0;
    virtual int32_t GetLobbyMode() const = 0;
    virtual int32_t GetPublicSlots() const = 0;
    virtual int32_t GetPrivateSlots() const = 0;
    /// Leave: the drop-out flag.
    virtual uint8_t GetFlag() const = 0;
    /// Apply session setting: the keep-last-settings flag (the same field).
    virtual uint8_t GetKeepLastSettings() const = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual uint32_t GetDataSize() const = 0;
    /// Migration: the session generation (the public-slots field).
    virtual int32_t GetSessionGeneration() const = 0;
    virtual int32_t GetClientIndex() const = 0;
    virtual CLobbyScanner* GetScanner() const = 0;
    virtual int32_t GetVisibility() const = 0;
    /// Value B: the reason of a leave or a session setting.
    virtual int32_t GetReason() const = 0;
    /// Value A: the team of a join or a create.
    virtual int32_t GetTeam() const = 0;
    virtual ~ILobbyTask();
};

/// The one record behind every lobby task kind. The lobby fills the kinds
/// without a constructor of their own field by field.
struct ENGINE_API SLobbyTask : public ILobbyTask {
    int32_t m_Kind;
    SGameAddress m_Game;
    uint8_t m_Flag = 0;
    int32_t m_PublicSlots = 0;
    int32_t m_PrivateSlots = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    int32_t m_ClientIndex = -1;
    int32_t m_LobbyMode = 0;
    CLobbyScanner* m_Scanner = nullptr;
    int32_t m_Visibility = 0;
    int32_t m_Team = 0;   ///< value A
    int32_t m_Reason = 0; ///< value B

    explicit SLobbyTask(int32_t kind) : m_Kind(kind) {}
    ~SLobbyTask() override;
    SLobbyTask(const SLobbyTask&) = delete;
    SLobbyTask& operator=(const SLobbyTask&) = delete;

    /// Copies the block into a buffer of the record's own (none for size 0 or
    /// a null block).
    void SetData(const void* data, uint32_t size);

    int32_t GetKind() const override { return m_Kind; }
    const SGameAddress& GetGameAddress() const override { return m_Game; }
    int32_t GetLobbyMode() const override { return m_LobbyMode; }
    int32_t GetPublicSlots() const override { return m_PublicSlots; }
    int32_t GetPrivateSlots() const override { return m_PrivateSlots; }
    uint8_t GetFlag() const override { return m_Flag; }
    uint8_t GetKeepLastSettings() const override { return m_Flag; }
    const uint8_t* GetData() const override { return m_Data; }
    uint32_t GetDataSize() const override { return m_DataSize; }
    int32_t GetSessionGeneration() const override { return m_PublicSlots; }
    int32_t GetClientIndex() const override { return m_ClientIndex; }
    CLobbyScanner* GetScanner() const override { return m_Scanner; }
    int32_t GetVisibility() const override { return m_Visibility; }
    int32_t GetReason() const override { return m_Reason; }
    int32_t GetTeam() const override { return m_Team; }
};

struct ENGINE_API SLeaveGameTask : SLobbyTask {
    SLeaveGameTask(uint8_t dropOut, int32_t reason);
};
struct ENGINE_API SJoinGameTask : SLobbyTask {
    SJoinGameTask(const SGameAddress& game, int32_t team);
};
struct ENGINE_API SCreateGameTask : SLobbyTask {
    SCreateGameTask(int32_t lobbyMode, int32_t publicSlots, int32_t privateSlots, int32_t team);
};
struct ENGINE_API SMigrateOnClientTask : SLobbyTask {
    SMigrateOnClientTask(int32_t clientIndex, const void* data, uint32_t size, const SGameAddress& game,
                         int32_t sessionGeneration);
};
struct ENGINE_API SModifyGameTask : SLobbyTask {
    SModifyGameTask(int32_t lobbyMode, int32_t publicSlots, int32_t privateSlots);
};
struct ENGINE_API SApplySessionSettingTask : SLobbyTask {
    SApplySessionSettingTask(int32_t lobbyMode, int32_t publicSlots, int32_t privateSlots, int32_t reason,
                             uint8_t keepLastSettings);
};
struct ENGINE_API SConnectionCancelledTask : SLobbyTask {
    explicit SConnectionCancelledTask(const SGameAddress& game);
};

// Kinds that the lobby fills itself.
struct SSuspendGameTask : SLobbyTask {
    SSuspendGameTask() : SLobbyTask(ELobbyTask::SuspendGame) {}
};
struct SRestoreGameTask : SLobbyTask {
    SRestoreGameTask() : SLobbyTask(ELobbyTask::RestoreGame) {}
};
struct SMigrateOnMasterTask : SLobbyTask {
    SMigrateOnMasterTask() : SLobbyTask(ELobbyTask::MigrateOnMaster) {}
};
struct SCreateScannerTask : SLobbyTask {
    SCreateScannerTask() : SLobbyTask(ELobbyTask::CreateScanner) {}
};
struct SDestroyScannerTask : SLobbyTask {
    SDestroyScannerTask() : SLobbyTask(ELobbyTask::DestroyScanner) {}
};
struct SModifyGameVisibilityTask : SLobbyTask {
    SModifyGameVisibilityTask() : SLobbyTask(ELobbyTask::ModifyGameVisibility) {}
};
struct SInvitePartyToGame : SLobbyTask {
    SInvitePartyToGame() : SLobbyTask(ELobbyTask::InvitePartyToGame) {}
};
struct SJoinPartyGame : SLobbyTask {
    SJoinPartyGame() : SLobbyTask(ELobbyTask::JoinPartyGame) {}
};
