// Main-thread task records.
#include "enginecore/kernel/lobbytasks/MainThreadTask.h"

IMainThreadTask::~IMainThreadTask() = default;

SMainThreadTask::~SMainThreadTask() = default;

SRemoteClientStartedJoiningMainThreadTask::SRemoteClientStartedJoiningMainThreadTask(const SPlayerId& player,
                                                                                     int32_t clientIndex,
                                                                                     const SGameAddress& game,
                                                                                     const ksl::wstring& name,
                                                                                     uint8_t flag, int32_t team)
    : SMainThreadTask(EMainThreadTask::RemoteClientStartedJoining)
{
    m_Player = player;
    m_ClientIndex = clientIndex;
    m_Game = game;
    m_Name = name;
    m_Flag = flag;
    m_Team = team;
}

SRemoteClientFailedJoiningMainThreadTask::SRemoteClientFailedJoiningMainThreadTask(int32_t clientIndex, int32_t reason)
    : SMainThreadTask(EMainThreadTask::RemoteClientFailedJoining)
{
    m_ClientIndex = clientIndex;
    m_Reason = reason;
}

SRemoteClientJoinedMainThreadTask::SRemoteClientJoinedMainThreadTask(int32_t clientIndex)
    : SMainThreadTask(EMainThreadTask::RemoteClientJoined)
{
    m_ClientIndex = clientIndex;
}

SRemoteClientLeftMainThreadTask::SRemoteClientLeftMainThreadTask(int32_t clientIndex, int32_t reason)
    : SMainThreadTask(EMainThreadTask::RemoteClientLeft)
{
    m_ClientIndex = clientIndex;
    m_Reason = reason;
}

SDisconnectedMainThreadTask::SDisconnectedMainThreadTask(int32_t reason)
    : SMainThreadTask(EMainThreadTask::Disconnected)
{
    m_Reason = reason;
}

SSessionCreateFailureMainThreadTask::SSessionCreateFailureMainThreadTask(int32_t mode, int32_t reason)
    : SMainThreadTask(EMainThreadTask::SessionCreateFailure)
{
    m_Mode = mode;
    m_Reason = reason;
}

SSessionCreateSuccessMainThreadTask::SSessionCreateSuccessMainThreadTask(int32_t mode)
    : SMainThreadTask(EMainThreadTask::SessionCreateSuccess)
{
    m_Mode = mode;
}

SReleaseNetworkObjectsMainThreadTask::SReleaseNetworkObjectsMainThreadTask(Net::ILobbyLocalClient* localClient)
    : SMainThreadTask(EMainThreadTask::ReleaseNetworkObjects)
{
    m_LocalClient = localClient;
}

SNewMasterMainThreadTask::SNewMasterMainThreadTask(int32_t clientIndex) : SMainThreadTask(EMainThreadTask::NewMaster)
{
    m_ClientIndex = clientIndex;
}

SProfileSaveStartMainThreadTask::SProfileSaveStartMainThreadTask(int32_t profileIndex)
    : SMainThreadTask(EMainThreadTask::ProfileSaveStart)
{
    m_ProfileIndex = profileIndex;
}

SProfileSaveSuccessMainThreadTask::SProfileSaveSuccessMainThreadTask(int32_t profileIndex)
    : SMainThreadTask(EMainThreadTask::ProfileSaveSuccess)
{
    m_ProfileIndex = profileIndex;
}

SProfileSaveFailureMainThreadTask::SProfileSaveFailureMainThreadTask(int32_t profileIndex, int32_t flag)
    : SMainThreadTask(EMainThreadTask::ProfileSaveFailure)
{
    m_ProfileIndex = profileIndex;
    m_Flag = static_cast<uint8_t>(flag);
}
