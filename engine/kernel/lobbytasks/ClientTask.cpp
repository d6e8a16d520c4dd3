// Client task records.
#include "enginecore/kernel/lobbytasks/ClientTask.h"

#include "TaskData.h"

IClientTask::~IClientTask() = default;

SClientTask::~SClientTask() { lobbytasks::free_block(m_Data, m_DataSize); }

void SClientTask::SetData(const void* data, uint32_t size) { lobbytasks::copy_block(m_Data, m_DataSize, data, size); }

SJoinRemoteClientTask::SJoinRemoteClientTask(int32_t localIndex, int32_t clientIndex, const SPlayerId& player,
                                             const SGameAddress& game, const ksl::wstring& name, int32_t flag,
                                             int32_t team)
    : SClientTask(EClientTask::JoinRemoteClient)
{
    m_LocalIndex = localIndex;
    m_ClientIndex = clientIndex;
    m_Player = player;
    m_Game = game;
    m_Name = name;
    m_Flag = static_cast<uint8_t>(flag);
    m_Team = team;
}

SJoinLocalClientTask::SJoinLocalClientTask(int32_t localIndex) : SClientTask(EClientTask::JoinLocalClient)
{
    m_LocalIndex = localIndex;
}

SLeaveRemoteClientTask::SLeaveRemoteClientTask(int32_t clientIndex, int32_t flag, int32_t reason)
    : SClientTask(EClientTask::LeaveRemoteClient)
{
    m_ClientIndex = clientIndex;
    m_Flag = static_cast<uint8_t>(flag);
    m_Reason = reason;
}

SLocalClientLeftTask::SLocalClientLeftTask(int32_t reason) : SClientTask(EClientTask::LocalClientLeft)
{
    m_Reason = reason;
}

SLocalClientJoinedTask::SLocalClientJoinedTask() : SClientTask(EClientTask::LocalClientJoined) {}

SCheckCanConnectAnotherClientTask::SCheckCanConnectAnotherClientTask(const SPlayerId& player, int32_t team)
    : SClientTask(EClientTask::CheckCanConnectAnotherClient)
{
    m_Player = player;
    m_Team = team;
}

SNewRemoteClientAcceptedTask::SNewRemoteClientAcceptedTask(const SPlayerId& player)
    : SClientTask(EClientTask::NewRemoteClientAccepted)
{
    m_Player = player;
}

SNewRemoteClientRejectedTask::SNewRemoteClientRejectedTask(const SPlayerId& player, int32_t reason)
    : SClientTask(EClientTask::NewRemoteClientRejected)
{
    m_Player = player;
    m_Reason = reason;
}

SRemoteClientJoinedTask::SRemoteClientJoinedTask(int32_t clientIndex) : SClientTask(EClientTask::RemoteClientJoined)
{
    m_ClientIndex = clientIndex;
}

SRemoteClientLeftTask::SRemoteClientLeftTask(int32_t clientIndex, int32_t reason)
    : SClientTask(EClientTask::RemoteClientLeft)
{
    m_ClientIndex = clientIndex;
    m_Reason = reason;
}

SMigrateSessionOnMasterTask::SMigrateSessionOnMasterTask() : SClientTask(EClientTask::MigrateSessionOnMaster) {}

SMigrateSessionOnClientTask::SMigrateSessionOnClientTask(int32_t clientIndex, const void* data, uint32_t size,
                                                         const SGameAddress& game)
    : SClientTask(EClientTask::MigrateSessionOnClient)
{
    m_ClientIndex = clientIndex;
    SetData(data, size);
    m_Game = game;
}

SModifySessionTask::SModifySessionTask(int32_t valueD, int32_t valueE) : SClientTask(EClientTask::ModifySession)
{
    m_ValueD = valueD;
    m_ValueE = valueE;
}

SAddressChangedTask::SAddressChangedTask() : SClientTask(EClientTask::AddressChanged) {}
