#include "enginecore/game/LevelActivation.h"

uint32_t CLevelActivation::GrownCapacity(uint32_t capacity, uint32_t needed)
{
    const uint64_t grown = ((uint64_t(capacity) * 10) >> 3) + 16;
    const uint64_t rounded = grown & ~uint64_t(15);
    return rounded >= needed ? uint32_t(rounded > 0xFFFFFFF0u ? 0xFFFFFFF0u : rounded) : needed;
}

void CLevelActivation::Append(ksl::vector<ILevel*>& list, ILevel* level)
{
    if (list.size() == list.capacity())
        list.reserve(GrownCapacity(list.capacity(), list.size() + 1));
    list.push_back(level);
}

void CLevelActivation::AddPending(ILevel* level)
{
    if (level == nullptr || m_Levels.find(level) != m_Levels.npos ||
        m_PendingLevels.find(level) != m_PendingLevels.npos)
        return;
    Append(m_PendingLevels, level);
    // The level's activation counter is taken here once levels exist.
}

void CLevelActivation::Remove(ILevel* level)
{
    if (level == nullptr)
        return;
    const uint32_t at = m_Levels.find(level);
    if (at != m_Levels.npos) {
        // Waiting for the render pipeline and the level's deactivation hook
        // come with the renderer and the levels.
        m_Levels.erase(m_Levels.begin() + at);
        if (m_ActiveLevel == level)
            m_ActiveLevel = nullptr;
    }
    const uint32_t pending = m_PendingLevels.find(level);
    if (pending != m_PendingLevels.npos)
        m_PendingLevels.erase(m_PendingLevels.begin() + pending);
}

void CLevelActivation::ActivatePending()
{
    for (ILevel* level : m_PendingLevels)
        Append(m_Levels, level);
    m_PendingLevels.clear();
}
