#pragma once
// CPtrResolverDeferred: records every reference that a load hands over and,
// once all loaded objects exist, sets the fields in one pass against a
// source of objects the caller chooses.
//
// Keys are read by the field's type: game-object pointers and their
// containers (17, 18, 22) keep a signed 32-bit id in the low bits (-1 for
// none); raw pointers and their containers (23, 24, 25, 35) keep the
// object's saved address. Adding is guarded by a mutex, so several loading
// threads may record into one resolver; resolving takes no lock and is done
// by the owner after loading. Every resolve form drops all records, resolved
// or not.
#include "enginecore/Export.h"
#include "enginecore/rtti/PtrResolver.h"

#include "ksl/list.h"

#include <cstdint>
#include <mutex>

class CGSObject;
class IGSObject;

class ENGINE_API CPtrResolverDeferred : public IPtrResolver {
public:
    /// Id look-up: the game object with that id, or null.
    using TFindById = IGSObject* (*)(int32_t id, void* context);
    /// Address look-up: the object that had that address when saved, or null.
    using TFindByAddress = CRTTIObject* (*)(uint64_t address, void* context);

    struct SReference {
        CRTTIObject* m_Object = nullptr;
        const CRTTIField* m_Field = nullptr;
        ksl::vector<uint64_t> m_Ids;
    };

    CPtrResolverDeferred();
    ~CPtrResolverDeferred() override;
    CPtrResolverDeferred(const CPtrResolverDeferred&) = delete;
    CPtrResolverDeferred& operator=(const CPtrResolverDeferred&) = delete;

    void AddReference(CRTTIObject* object, const CRTTIField* field, uint64_t key) override;
    void AddReferences(CRTTIObject* object, const CRTTIField* field, const ksl::vector<uint64_t>& keys) override;

    /// With `byId`, sets game-object pointer records; else with `byAddress`
    /// raw-pointer records (addresses that find nothing are left out of
    /// containers); other records stay unset. Then drops every record.
    virtual void Resolve(TFindById byId, TFindByAddress byAddress, void* context);
    /// Ids through a vector of engine-side objects sorted by ascending id.
    virtual void ResolveFromSortedObjects(const ksl::vector<CGSObject*>& objects);
    virtual void ResolveFromEngineObjects(const ksl::list<CGSObject*>& objects);
    virtual void ResolveFromGameObjects(const ksl::list<IGSObject*>& objects);
    /// Ids through the object factory's look-up (none without a factory).
    virtual void ResolveThroughFactory(void* context);

    const ksl::list<SReference>& GetReferences() const { return m_References; }

private:
    ksl::list<SReference> m_References;
    std::mutex m_Lock;
};

/// A new, empty deferred resolver (the caller deletes it).
ENGINE_API CPtrResolverDeferred* CreatePtrResolverDeferred();
