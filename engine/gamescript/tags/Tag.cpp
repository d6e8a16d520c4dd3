// The tag registry: interned lower-case names with atomic reference counts.
//
// Entries: a name, a count and a live mark per index; a map from name to
// index; a stack of free indices. Interning and every change of names, map
// or free stack happen under the registry lock. Counts change without it,
// except the drop to 0: the releaser then takes the lock and frees the entry
// only if the count is still 0 and the entry still live, so an interning
// that revived the name in between keeps it.
#include "enginecore/gamescript/Tag.h"

#include "vfsys/Log.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

class CTagRegistry {
public:
    CTagRegistry() : m_Counts(new std::atomic<int32_t>[CTag::MAX_TAGS]), m_Live(new bool[CTag::MAX_TAGS])
    {
        for (uint32_t i = 0; i < CTag::MAX_TAGS; ++i) {
            m_Counts[i].store(0, std::memory_order_relaxed);
            m_Live[i] = false;
        }
        m_Names.push_back(ksl::string("none"));
        m_Live[0] = true;
        m_Map.emplace("none", 0);
    }

    uint16_t Intern(const char* text, bool create)
    {
        if (text == nullptr || text[0] == '\0')
            return 0;
        std::string key(text);
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        std::lock_guard<std::mutex> lock(m_Lock);
        auto it = m_Map.find(key);
        if (it != m_Map.end() && it->second != 0) {
            m_Counts[it->second].fetch_add(1, std::memory_order_relaxed);
            return it->second;
        }
        if (!create)
            return 0;
        uint16_t index = 0;
        if (!m_Free.empty()) {
            index = m_Free.back();
            m_Free.pop_back();
            m_Names[index] = key.c_str();
        }
        else {
            if (m_Names.size() >= CTag::MAX_TAGS) {
                LOG_FUNC(Log::ELevel::ERRR, "Game", "CTag::CTag", "tag registry full (%u names): '%s' gets tag none\n",
                         static_cast<unsigned>(CTag::MAX_TAGS), key.c_str());
                return 0;
            }
            index = static_cast<uint16_t>(m_Names.size());
            m_Names.push_back(ksl::string(key.c_str()));
        }
        m_Counts[index].store(1, std::memory_order_relaxed);
        m_Live[index] = true;
        // A hit on index 0 ("none" typed by a user) is a new name of its own.
        m_Map[key] = index;
        return index;
    }

    /// False when the index names no live entry.
    bool AddRef(uint16_t index)
    {
        if (index == 0)
            return true;
        std::lock_guard<std::mutex> lock(m_Lock);
        if (index >= m_Names.size() || !m_Live[index])
            return false;
        m_Counts[index].fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    /// For copies of a tag that already holds a reference: no lock needed.
    void AddRefHeld(uint16_t index)
    {
        if (index != 0)
            m_Counts[index].fetch_add(1, std::memory_order_relaxed);
    }

    void Release(uint16_t index)
    {
        if (index == 0)
            return;
        if (m_Counts[index].fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Counts[index].load(std::memory_order_acquire) != 0 || !m_Live[index])
            return;
        m_Map.erase(std::string(m_Names[index].c_str()));
        m_Names[index] = ksl::string();
        m_Live[index] = false;
        m_Free.push_back(index);
    }

    const char* Text(uint16_t index)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (index >= m_Names.size())
            return "Invalid";
        if (index == 0)
            return "none";
        if (m_Counts[index].load(std::memory_order_relaxed) <= 0 || !m_Live[index])
            return "Unreferenced";
        return m_Names[index].c_str();
    }

    int32_t Count(uint16_t index)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return index < m_Names.size() ? m_Counts[index].load(std::memory_order_relaxed) : 0;
    }

    void AllNames(ksl::vector<ksl::string>& names)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (uint32_t i = 1; i < m_Names.size(); ++i)
            if (m_Live[i] && m_Counts[i].load(std::memory_order_relaxed) > 0)
                names.push_back(m_Names[i]);
    }

private:
    std::mutex m_Lock;
    ksl::vector<ksl::string> m_Names{EMem::GAMESCRIPT};
    std::unique_ptr<std::atomic<int32_t>[]> m_Counts;
    std::unique_ptr<bool[]> m_Live;
    std::unordered_map<std::string, uint16_t> m_Map;
    ksl::vector<uint16_t> m_Free{EMem::GAMESCRIPT};
};

CTagRegistry& Registry()
{
    // Built on first use; lives until exit so tags in static objects can
    // still release their references.
    static CTagRegistry* registry = new CTagRegistry();
    return *registry;
}

} // namespace

const CTag CTag::NONE;

CTag::CTag(const CTag& other) : m_Index(other.m_Index) { Registry().AddRefHeld(m_Index); }

CTag::CTag(uint16_t index)
{
    if (Registry().AddRef(index)) {
        m_Index = index;
        return;
    }
    LOG_FUNC(Log::ELevel::WARN, "Game", "CTag::CTag", "tag index %u names no tag: tag none used\n",
             static_cast<unsigned>(index));
}

CTag::CTag(const char* text) : m_Index(Registry().Intern(text, true)) {}

CTag::~CTag() { Registry().Release(m_Index); }

CTag& CTag::operator=(const CTag& other)
{
    if (m_Index == other.m_Index)
        return *this;
    Registry().AddRefHeld(other.m_Index);
    Registry().Release(m_Index);
    m_Index = other.m_Index;
    return *this;
}

CTag CTag::FindTag(const char* text)
{
    CTag tag;
    tag.m_Index = Registry().Intern(text, false);
    return tag;
}

void CTag::GetAllTagNames(ksl::vector<ksl::string>& names) { Registry().AllNames(names); }

ksl::string CTag::ToString() const { return ksl::string(c_str()); }

const char* CTag::c_str() const { return Registry().Text(m_Index); }

ksl::string CTag::IndexToString(uint16_t index) { return ksl::string(Registry().Text(index)); }

int32_t GetTagReferenceCount(uint16_t index) { return index == 0 ? 0 : Registry().Count(index); }
