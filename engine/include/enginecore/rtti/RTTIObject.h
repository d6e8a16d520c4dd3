#pragma once
// IObject and CRTTIObject: the root interface and the base of every
// reflected object. The object itself holds no data; its class description
// (GetRTTI) and the field objects listed there drive every generic
// operation. This header holds the part the class descriptions and the
// field classes rely on: the descriptions, the objects that natively stored
// fields live in, the dynamic value store, the save test and the class tests.
// Objects are used by the thread that owns them.
#include "enginecore/Export.h"

#include <cstdint>

class CRTTI;
class CRTTIField;
class IClassWriter;
class IDynamicRTTIObject;

class ENGINE_API IObject {
public:
    /// Writes the object through a class writer; the base writes nothing.
    virtual void ClassWriterSave(IClassWriter* writer) const;
    virtual ~IObject();
};

class ENGINE_API CRTTIObject : public IObject {
public:
    /// The object's class description and that of its engine-side object;
    /// both are the root description in the base (null until it is
    /// registered, RTTIRegistration.h).
    virtual const CRTTI* GetRTTI() const;
    virtual const CRTTI* GetEngineRTTI() const;
    /// The objects that natively stored fields of the engine side and of the
    /// script side live in; the object itself in the base.
    virtual CRTTIObject* GetEngineRTTIObject();
    virtual const CRTTIObject* GetEngineRTTIObject() const;
    virtual CRTTIObject* GetScriptRTTIObject();
    virtual const CRTTIObject* GetScriptRTTIObject() const;
    /// Whether a field is saved (and copied by CRTTI::CopyFields); true here.
    virtual bool ShouldSaveField(const CRTTIField* field) const;
    /// The hook editors call after changing a field; false here.
    virtual bool OnFieldChanged(const CRTTIField* field);
    /// The dynamic value store; none here.
    virtual IDynamicRTTIObject* GetDynamicRTTIObject();
    virtual const IDynamicRTTIObject* GetDynamicRTTIObject() const;

    /// The object's class or one of its ancestors (parent rule) is `cls`.
    bool FromClass(const CRTTI* cls) const;
    bool FromClass(const char* name) const;
    bool FromClass(int32_t classId) const;

    /// The root description "CRTTIObject" (engine id 2), set by the
    /// reflection layer's registration (RTTIRegistration.h).
    static const CRTTI* GetRootRTTI() { return m_RTTI; }
    static void SetRootRTTI(CRTTI* rtti) { m_RTTI = rtti; }

protected:
    static CRTTI* m_RTTI;
};
