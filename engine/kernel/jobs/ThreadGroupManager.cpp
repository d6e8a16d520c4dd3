#include "enginecore/kernel/ThreadGroupManager.h"

#include "vfsys/threads/ThreadGlobals.h"

void CThreadGroupManager::AddUser(IThreadGroupUser* user) noexcept
{
    if (user == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Users.push_back(user);
    for (uint32_t group = 0; group < MAX_GROUPS; ++group)
        if (m_InUse[group])
            user->OnGroupCreated(group);
}

void CThreadGroupManager::RemoveUser(IThreadGroupUser* user) noexcept
{
    if (user == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Lock);
    bool found = false;
    for (uint32_t i = 0; i < m_Users.size();) {
        if (m_Users[i] == user) {
            m_Users.erase_unordered(i);
            found = true;
        }
        else {
            ++i;
        }
    }
    if (!found)
        return;
    for (uint32_t group = 0; group < MAX_GROUPS; ++group)
        if (m_InUse[group])
            user->OnGroupDestroyed(group);
}

int CThreadGroupManager::AcquireGroup() noexcept
{
    std::lock_guard<std::mutex> lock(m_Lock);
    uint32_t group = 0;
    while (group < MAX_GROUPS && m_InUse[group])
        ++group;
    if (group == MAX_GROUPS)
        return -1;
    for (uint32_t i = 0; i < m_Users.size(); ++i) {
        if (!m_Users[i]->OnGroupCreated(group)) {
            // Undo what the earlier users set up, so that no per-group data
            // is left behind for a group that never came to be.
            while (i > 0)
                m_Users[--i]->OnGroupDestroyed(group);
            return -1;
        }
    }
    m_InUse[group] = true;
    return static_cast<int>(group);
}

void CThreadGroupManager::ReleaseGroup(int group) noexcept
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (group < 0 || group >= static_cast<int>(MAX_GROUPS) || !m_InUse[group])
        return;
    for (IThreadGroupUser* user : m_Users)
        user->OnGroupDestroyed(static_cast<uint32_t>(group));
    m_InUse[group] = false;
}

int CThreadGroupManager::EnterGroup() noexcept
{
    const int group = AcquireGroup();
    g_ThreadGroupIndex.Set(group);
    return group;
}

void CThreadGroupManager::LeaveGroup() noexcept
{
    ReleaseGroup(g_ThreadGroupIndex.Get());
    g_ThreadGroupIndex.Set(-1);
}

bool CThreadGroupManager::IsGroupInUse(int group) const noexcept
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return group >= 0 && group < static_cast<int>(MAX_GROUPS) && m_InUse[group];
}

uint32_t CThreadGroupManager::GetUserCount() const noexcept
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Users.size();
}

int EnterThreadGroup(CThreadGroupManager* manager) noexcept
{
    if (manager == nullptr) {
        g_ThreadGroupIndex.Set(-1);
        return -1;
    }
    return manager->EnterGroup();
}

void LeaveThreadGroup() noexcept
{
    if (g_ThreadGroupManager != nullptr)
        g_ThreadGroupManager->LeaveGroup();
    else
        g_ThreadGroupIndex.Set(-1);
}
