#pragma once
// CRTTIMethod: one script-callable method of a class, found by name through
// CRTTI::FindMethod. The kinds by argument count derive from it and call
// their function; a call with the wrong number of arguments does nothing.
#include "enginecore/Export.h"

#include <cstdint>

class CRTTI;
class CRTTIObject;

class ENGINE_API CRTTIMethod {
public:
    /// `name` is not copied: it must outlive the record (a literal).
    CRTTIMethod(const CRTTI* owner, const char* name) : m_Name(name), m_Owner(owner) {}
    virtual ~CRTTIMethod() = default;

    virtual void CallVoid(CRTTIObject* object) const = 0;
    virtual void Call1Arg(CRTTIObject* object, void* argument) const = 0;
    virtual void Call2Arg(CRTTIObject* object, void* first, void* second) const = 0;

    const char* GetName() const { return m_Name != nullptr ? m_Name : ""; }
    const CRTTI* GetOwner() const { return m_Owner; }
    void IncTimeHandlerRefcount() { ++m_TimeHandlerCount; }
    void DecTimeHandlerRefcount() { --m_TimeHandlerCount; }
    int32_t GetTimeHandlerRefcount() const { return m_TimeHandlerCount; }

protected:
    const char* m_Name;
    const CRTTI* m_Owner;
    int32_t m_TimeHandlerCount = 0;
};
