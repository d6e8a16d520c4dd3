// Process-wide logging levels (global, plus at most 8 per-category ones).
// Every log call of every module reads them, so reads take no lock: each
// value is an atomic word and a category name is two words.
// Changes are serialised among themselves.
#include "vfsys/Log.h"

#include <cstring>
#include <mutex>

namespace Log {

std::atomic<uint32_t> g_MaxLevel{ELevel::INFO};

namespace {

std::mutex& ChangeMutex() noexcept
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

/// The first 16 characters of `name`, zero-padded, as two words.
struct SName {
    uint64_t words[2];
};

SName PackName(const char* name) noexcept
{
    char bytes[Settings::MAX_CATEGORY_NAME_LEN] = {};
    if (name != nullptr)
        for (size_t i = 0; i < Settings::MAX_CATEGORY_NAME_LEN && name[i] != '\0'; ++i)
            bytes[i] = name[i];
    SName packed;
    std::memcpy(packed.words, bytes, sizeof(bytes));
    return packed;
}

} // namespace

Settings::Settings() noexcept : m_Level(ELevel::INFO), m_Count(0), m_MessageSource(false)
{
    for (SCategory& category : m_Categories) {
        category.m_Name[0].store(0, std::memory_order_relaxed);
        category.m_Name[1].store(0, std::memory_order_relaxed);
        category.m_Level.store(ELevel::NONE, std::memory_order_relaxed);
    }
}

Settings& Settings::Instance() noexcept
{
    static Settings s_Settings;
    return s_Settings;
}

ELevel::TYPE Settings::GetLevel() const noexcept
{
    return static_cast<ELevel::TYPE>(m_Level.load(std::memory_order_relaxed));
}

void Settings::SetLevel(ELevel::TYPE level) noexcept
{
    std::lock_guard<std::mutex> lock(ChangeMutex());
    m_Level.store(level, std::memory_order_relaxed);
    UpdateMaxLevel();
}

bool Settings::IsMessageSource() const noexcept { return m_MessageSource.load(std::memory_order_relaxed); }

void Settings::SetMessageSource(bool on) noexcept { m_MessageSource.store(on, std::memory_order_relaxed); }

uint32_t Settings::GetCategoryCount() const noexcept { return m_Count.load(std::memory_order_relaxed); }

ELevel::TYPE Settings::GetCategoryLevel(const char* name) const noexcept
{
    const uint32_t count = m_Count.load(std::memory_order_acquire);
    if (count != 0 && name != nullptr) {
        const SName packed = PackName(name);
        for (uint32_t i = 0; i < count && i < MAX_CATEGORIES_COUNT; ++i) {
            const SCategory& category = m_Categories[i];
            if (category.m_Name[0].load(std::memory_order_relaxed) == packed.words[0] &&
                category.m_Name[1].load(std::memory_order_relaxed) == packed.words[1])
                return static_cast<ELevel::TYPE>(category.m_Level.load(std::memory_order_relaxed));
        }
    }
    return GetLevel();
}

void Settings::SetCategoryLevel(const char* name, ELevel::TYPE level) noexcept
{
    if (name == nullptr)
        return;
    const SName packed = PackName(name);
    {
        std::lock_guard<std::mutex> lock(ChangeMutex());
        const uint32_t count = m_Count.load(std::memory_order_relaxed);
        uint32_t found = count;
        for (uint32_t i = 0; i < count; ++i) {
            if (m_Categories[i].m_Name[0].load(std::memory_order_relaxed) == packed.words[0] &&
                m_Categories[i].m_Name[1].load(std::memory_order_relaxed) == packed.words[1]) {
                found = i;
                break;
            }
        }

        if (found < count) {
            SCategory& entry = m_Categories[found];
            if (level != ELevel::NONE) {
                entry.m_Level.store(level, std::memory_order_relaxed);
            }
            else {
                // Remove: the last valid entry takes the freed place. Readers
                // stop at the new count before the move, so they never see the
                // moved entry twice.
                const uint32_t last = count - 1;
                m_Count.store(last, std::memory_order_release);
                if (found != last) {
                    const SCategory& moved = m_Categories[last];
                    entry.m_Level.store(moved.m_Level.load(std::memory_order_relaxed), std::memory_order_relaxed);
                    entry.m_Name[0].store(moved.m_Name[0].load(std::memory_order_relaxed), std::memory_order_relaxed);
                    entry.m_Name[1].store(moved.m_Name[1].load(std::memory_order_relaxed), std::memory_order_relaxed);
                }
            }
            UpdateMaxLevel();
            return;
        }
        if (level == ELevel::NONE)
            return;
        if (count < MAX_CATEGORIES_COUNT) {
            SCategory& entry = m_Categories[count];
            entry.m_Name[0].store(packed.words[0], std::memory_order_relaxed);
            entry.m_Name[1].store(packed.words[1], std::memory_order_relaxed);
            entry.m_Level.store(level, std::memory_order_relaxed);
            m_Count.store(count + 1, std::memory_order_release);
            UpdateMaxLevel();
            return;
        }
    }

    // The table is full: the level is not stored. Logged outside the lock, as
    // the log itself reads the settings.
    LOG_FUNC(ELevel::WARN, "Logger", "Log::Settings::SetCategoryLevel",
             "Maximal explicit logging levels exceeded maximal count = %d\n"
             "Logging level for category '%s' not changed.\n",
             static_cast<int>(MAX_CATEGORIES_COUNT), name);
}

Settings& Settings::operator=(const Settings& other) noexcept
{
    if (this == &other)
        return *this;
    std::lock_guard<std::mutex> lock(ChangeMutex());
    m_Count.store(0, std::memory_order_release);
    m_Level.store(other.m_Level.load(std::memory_order_relaxed), std::memory_order_relaxed);
    for (size_t i = 0; i < MAX_CATEGORIES_COUNT; ++i) {
        const SCategory& from = other.m_Categories[i];
        SCategory& to = m_Categories[i];
        to.m_Name[0].store(from.m_Name[0].load(std::memory_order_relaxed), std::memory_order_relaxed);
        to.m_Name[1].store(from.m_Name[1].load(std::memory_order_relaxed), std::memory_order_relaxed);
        to.m_Level.store(from.m_Level.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    m_MessageSource.store(other.m_MessageSource.load(std::memory_order_relaxed), std::memory_order_relaxed);
    m_Count.store(other.m_Count.load(std::memory_order_relaxed), std::memory_order_release);
    UpdateMaxLevel();
    return *this;
}

void Settings::UpdateMaxLevel() noexcept
{
    // Only the process's settings object gates the fast path.
    if (this != &Instance())
        return;
    uint32_t maxLevel = m_Level.load(std::memory_order_relaxed);
    const uint32_t count = m_Count.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t level = m_Categories[i].m_Level.load(std::memory_order_relaxed);
        if (level > maxLevel)
            maxLevel = level;
    }
    g_MaxLevel.store(maxLevel, std::memory_order_relaxed);
}

} // namespace Log
