// Lobby task records.
#include "enginecore/kernel/lobbytasks/LobbyTask.h"

#include "TaskData.h"

ILobbyTask::~ILobbyTask() = default;

SLobbyTask::~SLobbyTask() { lobbytasks::free_block(m_Data, m_DataSize); }

void SLobbyTask::SetData(const void* data, uint32_t size) { lobbytasks::copy_block(m_Data, m_DataSize, data, size); }

SLeaveGameTask::SLeaveGameTask(uint8_t dropOut, int32_t reason) : SLobbyTask(ELobbyTask::LeaveGame)
{
    m_Flag = dropOut;
    m_Reason = reason;
}

SJoinGameTask::SJoinGameTask(const SGameAddress& game, int32_t team) : SLobbyTask(ELobbyTask::JoinGame)
{
    m_Game = game;
    m_Team = team;
}

SCreateGameTask::SCreateGameTask(int32_t lobbyMode, int32_t publicSlots, int32_t privateSlots, int32_t team)
    : SLobbyTask(ELobbyTask::CreateGame)
{
    m_LobbyMode = lobbyMode;
    m_PublicSlots = publicSlots;
    m_PrivateSlots = privateSlots;
    m_Team = team;
}

SMigrateOnClientTask::SMigrateOnClientTask(int32_t clientIndex, const void* data, uint32_t size,
                                           const SGameAddress& game, int32_t sessionGeneration)
    : SLobbyTask(ELobbyTask::MigrateOnClient)
{
    m_ClientIndex = clientIndex;
    SetData(data, size);
    m_Game = game;
    m_PublicSlots = sessionGeneration;
}

SModifyGameTask::SModifyGameTask(int32_t lobbyMode, int32_t publicSlots, int32_t privateSlots)
    : SLobbyTask(ELobbyTask::ModifyGame)
{
    m_LobbyMode = lobbyMode;
    m_PublicSlots = publicSlots;
    m_PrivateSlots = privateSlots;
}

SApplySessionSettingTask::SApplySessionSettingTask(int32_t lobbyMode, int32_t publicSlots, int32_t privateSlots,
                                                   int32_t reason, uint8_t keepLastSettings)
    : SLobbyTask(ELobbyTask::ApplySessionSetting)
{
    m_LobbyMode = lobbyMode;
    m_PublicSlots = publicSlots;
    m_PrivateSlots = privateSlots;
    m_Reason = reason;
    m_Flag = keepLastSettings;
}

SConnectionCancelledTask::SConnectionCancelledTask(const SGameAddress& game)
    : SLobbyTask(ELobbyTask::ConnectionCancelled)
{
    m_Game = game;
}
