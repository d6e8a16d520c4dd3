#pragma once
// CRTTIMethod: one script-callable method of a class, found by name through
// CRTTI::FindMethod. The three kinds by argument count derive from it; each
// implements only the call that matches its function, so a call with the
// wrong number of arguments does nothing.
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
    /// Counted by the level's time handlers, on the thread that owns them.
    void IncTimeHandlerRefcount() { ++m_TimeHandlerCount; }
    void DecTimeHandlerRefcount() { --m_TimeHandlerCount; }
    int32_t GetTimeHandlerRefcount() const { return m_TimeHandlerCount; }

protected:
    const char* m_Name;
    const CRTTI* m_Owner;
    int32_t m_TimeHandlerCount = 0;
};

/// A method without arguments; called only on game objects.
class ENGINE_API CRTTIVoidMethod : public CRTTIMethod {
public:
    using TFunction = void (*)(CRTTIObject* object);
    /// Registers the record with `owner` (when not null). Copies are not registered.
    CRTTIVoidMethod(CRTTI* owner, const char* name, TFunction function);
    CRTTIVoidMethod(const CRTTIVoidMethod&) = default;
    CRTTIVoidMethod& operator=(const CRTTIVoidMethod&) = default;

    void CallVoid(CRTTIObject* object) const override;
    void Call1Arg(CRTTIObject*, void*) const override {}
    void Call2Arg(CRTTIObject*, void*, void*) const override {}

private:
    TFunction m_Function;
};

class ENGINE_API CRTTI1ArgMethod : public CRTTIMethod {
public:
    using TFunction = void (*)(CRTTIObject* object, void* argument);
    CRTTI1ArgMethod(CRTTI* owner, const char* name, TFunction function);
    CRTTI1ArgMethod(const CRTTI1ArgMethod&) = default;
    CRTTI1ArgMethod& operator=(const CRTTI1ArgMethod&) = default;

    void CallVoid(CRTTIObject*) const override {}
    void Call1Arg(CRTTIObject* object, void* argument) const override;
    void Call2Arg(CRTTIObject*, void*, void*) const override {}

private:
    TFunction m_Function;
};

class ENGINE_API CRTTI2ArgMethod : public CRTTIMethod {
public:
    using TFunction = void (*)(CRTTIObject* object, void* first, void* second);
    CRTTI2ArgMethod(CRTTI* owner, const char* name, TFunction function);
    CRTTI2ArgMethod(const CRTTI2ArgMethod&) = default;
    CRTTI2ArgMethod& operator=(const CRTTI2ArgMethod&) = default;

    void CallVoid(CRTTIObject*) const override {}
    void Call1Arg(CRTTIObject*, void*) const override {}
    void Call2Arg(CRTTIObject* object, void* first, void* second) const override;

private:
    TFunction m_Function;
};
