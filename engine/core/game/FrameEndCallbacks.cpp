#include "enginecore/game/FrameEndCallbacks.h"

void CFrameEndCallbacks::Add(IFrameEndObject* object, FrameEndCallback callback)
{
    if (object == nullptr || callback == nullptr || object->IsBeingDestroyed())
        return;
    // Only a marked object can be listed already: most adds skip the scan.
    if (object->HasFrameEndMark())
        for (const SEntry& e : m_Entries)
            if (e.m_Object == object && e.m_Callback == callback)
                return;
    m_Entries.push_back(SEntry{object, callback});
    object->SetFrameEndMark(true);
}

void CFrameEndCallbacks::Remove(IFrameEndObject* object, FrameEndCallback callback)
{
    if (object == nullptr)
        return;
    bool stillListed = false;
    bool found = false;
    for (SEntry& e : m_Entries) {
        if (e.m_Object != object)
            continue;
        if (e.m_Callback == callback) {
            e.m_Object = nullptr;
            found = true;
        }
        else {
            stillListed = true;
        }
    }
    if (found && !stillListed)
        object->SetFrameEndMark(false);
}

void CFrameEndCallbacks::RemoveObject(IFrameEndObject* object)
{
    if (object == nullptr)
        return;
    object->SetFrameEndMark(false);
    for (SEntry& e : m_Entries)
        if (e.m_Object == object)
            e.m_Object = nullptr;
}

void CFrameEndCallbacks::Run()
{
    // By index: a callback may add entries (which makes the vector grow) or
    // remove some (which blanks them).
    for (uint32_t i = 0; i < m_Entries.size(); ++i) {
        const SEntry e = m_Entries[i];
        if (e.m_Object != nullptr)
            e.m_Callback(e.m_Object);
    }
    for (const SEntry& e : m_Entries)
        if (e.m_Object != nullptr)
            e.m_Object->SetFrameEndMark(false);
    m_Entries.clear();
    // The frame-end calls of user-interface objects follow here once they exist.
}
