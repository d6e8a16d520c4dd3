#pragma once
// CGSObject2IntMap: a map from engine objects to 32-bit integers, owned by
// the game object. Null keys are ignored. Writers may run on several
// threads: Set takes the map's lock (the other operations run where no
// writer does).
#include "enginecore/Export.h"

#include <cstdint>
#include <map>
#include <mutex>

class CGSObject;

class ENGINE_API CGSObject2IntMap {
public:
    CGSObject2IntMap() = default;
    virtual ~CGSObject2IntMap();
    CGSObject2IntMap(const CGSObject2IntMap&) = delete;
    CGSObject2IntMap& operator=(const CGSObject2IntMap&) = delete;

    /// Replaces the value of an existing key or inserts the pair.
    virtual void Set(CGSObject* key, int32_t value);
    virtual void Erase(CGSObject* key);
    virtual void Clear();
    /// True and the value when the key is there.
    virtual bool Get(CGSObject* key, int32_t& value) const;
    virtual void* Visit() const { return nullptr; }

private:
    std::map<CGSObject*, int32_t> m_Map;
    std::mutex m_Lock;
};
