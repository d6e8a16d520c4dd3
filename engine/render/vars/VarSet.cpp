#include "enginecore/render/vars/VarSet.h"

#include <cstdlib>
#include <cstring>

namespace {

void FreeCopy(CVarSet::SFrameData& copy)
{
    std::free(copy.m_Data);
    copy.m_Data = nullptr;
    copy.m_Used = 0;
    copy.m_Capacity = 0;
    copy.m_Strings.clear();
}

void CopyInto(CVarSet::SFrameData& to, const CVarSet::SFrameData& from)
{
    if (from.m_Data == nullptr) {
        FreeCopy(to);
        return;
    }
    if (to.m_Capacity != from.m_Capacity || to.m_Data == nullptr) {
        void* grown = std::realloc(to.m_Data, from.m_Capacity);
        if (grown == nullptr)
            return;
        to.m_Data = static_cast<uint8_t*>(grown);
        to.m_Capacity = from.m_Capacity;
    }
    std::memcpy(to.m_Data, from.m_Data, from.m_Capacity);
    to.m_Used = from.m_Used;
    to.m_Strings = from.m_Strings;
}

} // namespace

CVarSet::CVarSet(const char* name) : m_Name(name != nullptr ? name : "") {}

CVarSet::CVarSet(const char* name, const CVarSet& source) : CVarSet(name)
{
    CopyInto(Current(), const_cast<CVarSet&>(source).Current());
    Queue();
}

CVarSet::~CVarSet()
{
    FreeCopy(m_Simulation);
    FreeCopy(m_Render);
}

CVarSet::SFrameData& CVarSet::Current()
{
    return CThreadContextManager::GetContextIndex() <= CThreadContextManager::CONTEXT_SIMULATION ? m_Simulation
                                                                                                 : m_Render;
}

void CVarSet::SyncContextData(uint32_t) { CopyInto(m_Render, m_Simulation); }

uint32_t CVarSet::AllocValue(uint32_t size)
{
    SFrameData& copy = Current();
    const uint64_t needed = uint64_t(copy.m_Used) + size;
    if (needed > copy.m_Capacity) {
        uint64_t capacity = copy.m_Capacity;
        while (capacity < needed)
            capacity += GROWTH;
        void* grown = capacity <= 0xFFFFFFFFu ? std::realloc(copy.m_Data, capacity) : nullptr;
        if (grown == nullptr)
            return copy.m_Used; // no room: the value reads as zero and writes are skipped
        std::memset(static_cast<uint8_t*>(grown) + copy.m_Capacity, 0, capacity - copy.m_Capacity);
        copy.m_Data = static_cast<uint8_t*>(grown);
        copy.m_Capacity = static_cast<uint32_t>(capacity);
    }
    const uint32_t offset = copy.m_Used;
    copy.m_Used = static_cast<uint32_t>(needed);
    Queue();
    return offset;
}

void* CVarSet::GetValuePtr(uint32_t offset, uint32_t size)
{
    SFrameData& copy = Current();
    // 64-bit sum: an offset near 2^32 must not wrap past the check.
    if (copy.m_Data == nullptr || uint64_t(offset) + size > copy.m_Used)
        return nullptr;
    return copy.m_Data + offset;
}

ksl::string* CVarSet::GetString(uint32_t index)
{
    SFrameData& copy = Current();
    return index < copy.m_Strings.size() ? &copy.m_Strings[index] : nullptr;
}

uint32_t CVarSet::AddString(const char* text)
{
    SFrameData& copy = Current();
    copy.m_Strings.push_back(ksl::string(text != nullptr ? text : ""));
    Queue();
    return copy.m_Strings.size() - 1;
}
