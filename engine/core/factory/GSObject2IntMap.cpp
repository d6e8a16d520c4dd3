// The game object's map from engine objects to integers.
#include "enginecore/factory/GSObject2IntMap.h"

CGSObject2IntMap::~CGSObject2IntMap() { m_Map.clear(); }

void CGSObject2IntMap::Set(CGSObject* key, int32_t value)
{
    if (key == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Map[key] = value;
}

void CGSObject2IntMap::Erase(CGSObject* key)
{
    if (key != nullptr)
        m_Map.erase(key);
}

void CGSObject2IntMap::Clear() { m_Map.clear(); }

bool CGSObject2IntMap::Get(CGSObject* key, int32_t& value) const
{
    if (key == nullptr)
        return false;
    const auto it = m_Map.find(key);
    if (it == m_Map.end())
        return false;
    value = it->second;
    return true;
}
