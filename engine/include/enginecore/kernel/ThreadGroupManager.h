#pragma once
// Thread groups: four slots of per-thread working data. The main thread claims
// one while game scripts start up; a background module load holds another
// until it finishes. The
// manager tells every registered user (the thread-context manager, the
// hierarchy-element synchroniser) when a group is taken or given back, so
// each can set up or tear down its data for that group. The calling thread's
// group index lives in g_ThreadGroupIndex (vfsys/threads/ThreadGlobals.h);
// the engine publishes the manager through g_ThreadGroupManager.
//
// The manager serialises its own calls; users' callbacks run under its lock
// and must not call back into it.
#include "enginecore/Export.h"

#include "ksl/vector.h"

#include <cstdint>
#include <mutex>

/// Something that keeps data per thread group.
class IThreadGroupUser {
public:
    virtual ~IThreadGroupUser() = default;
    /// Creates this user's data for `group`; false when it cannot.
    virtual bool OnGroupCreated(uint32_t group) = 0;
    /// Frees this user's data for `group`.
    virtual void OnGroupDestroyed(uint32_t group) = 0;
};

class ENGINE_API CThreadGroupManager {
public:
    static constexpr uint32_t MAX_GROUPS = 4;

    CThreadGroupManager() = default;
    CThreadGroupManager(const CThreadGroupManager&) = delete;
    CThreadGroupManager& operator=(const CThreadGroupManager&) = delete;

    /// Appends `user` and attaches it to every group in use, in ascending order.
    void AddUser(IThreadGroupUser* user) noexcept;
    /// Removes every entry of `user` (the last entry takes each freed place)
    /// and detaches it from every group in use.
    void RemoveUser(IThreadGroupUser* user) noexcept;

    /// Takes the lowest free group, attaches every user to it in list order
    /// and marks it in use. -1 when all four are in use, or when a user
    /// refuses: the users already attached are then detached again.
    int AcquireGroup() noexcept;
    /// Detaches every user from `group` in list order and marks it free; a
    /// group out of range or not in use is ignored.
    void ReleaseGroup(int group) noexcept;

    /// AcquireGroup, storing the result (possibly -1) in the calling thread's
    /// g_ThreadGroupIndex; returns it.
    int EnterGroup() noexcept;
    /// Releases the calling thread's group and sets its index to -1.
    void LeaveGroup() noexcept;

    bool IsGroupInUse(int group) const noexcept;
    uint32_t GetUserCount() const noexcept;

private:
    mutable std::mutex m_Lock;
    ksl::vector<IThreadGroupUser*> m_Users{EMem::ENGINE};
    bool m_InUse[MAX_GROUPS] = {};
};

/// `manager`->EnterGroup(); with a null manager stores and returns -1.
ENGINE_API int EnterThreadGroup(CThreadGroupManager* manager) noexcept;
/// Leaves the calling thread's group through g_ThreadGroupManager; the
/// thread's index becomes -1 either way.
ENGINE_API void LeaveThreadGroup() noexcept;
