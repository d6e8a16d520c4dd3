#pragma once
// ITagSystem: the tag -> object and object -> tag index. There is a single
// CTagSystem, held by the game object and reached through this interface. Two ordered multimaps record
// each (tag, object) pair, one by tag and one by object; entries of the same
// key stay in the order they were added. The maps hold plain object
// pointers (no reference to the objects) and one tag reference per entry.
// Every operation takes the tag system's lock.
#include "enginecore/Export.h"
#include "enginecore/gamescript/Tag.h"

#include "ksl/vector.h"

#include <map>
#include <mutex>

class CRTTI;
class CRTTIObject;

class ENGINE_API ITagSystem {
public:
    virtual ~ITagSystem() = default;
    /// False for tag 0; true when recorded now or before.
    virtual bool AddTag(CRTTIObject* object, const CTag& tag) = 0;
    /// False for tag 0; else removes the first matching pair (true also
    /// when nothing matched).
    virtual bool RemoveTag(CRTTIObject* object, const CTag& tag) = 0;
    virtual void RemoveAllTags(CRTTIObject* object) = 0;
    /// Appends the objects carrying the tag that pass both filters (a null
    /// filter passes everything): the class or one of its descendants, and
    /// implementing the interface. True when one was appended.
    virtual bool GetObjectsWithTag(const CTag& tag, ksl::vector<CRTTIObject*>& objects, const CRTTI* cls,
                                   const CRTTI* interfaceClass) = 0;
    /// Appends the object's tags; true when it has one.
    virtual bool GetTags(CRTTIObject* object, ksl::vector<CTag>& tags) = 0;
};

class ENGINE_API CTagSystem : public ITagSystem {
public:
    CTagSystem() = default;
    ~CTagSystem() override;
    CTagSystem(const CTagSystem&) = delete;
    CTagSystem& operator=(const CTagSystem&) = delete;

    bool AddTag(CRTTIObject* object, const CTag& tag) override;
    bool RemoveTag(CRTTIObject* object, const CTag& tag) override;
    void RemoveAllTags(CRTTIObject* object) override;
    bool GetObjectsWithTag(const CTag& tag, ksl::vector<CRTTIObject*>& objects, const CRTTI* cls,
                           const CRTTI* interfaceClass) override;
    bool GetTags(CRTTIObject* object, ksl::vector<CTag>& tags) override;

private:
    std::multimap<CTag, CRTTIObject*> m_ObjectsByTag;
    std::multimap<CRTTIObject*, CTag> m_TagsByObject;
    std::mutex m_Lock;
};
