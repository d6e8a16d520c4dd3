// The three kinds of script-callable methods.
#include "enginecore/rtti/RTTIMethod.h"

#include "enginecore/gamescript/GSObject.h"
#include "enginecore/rtti/RTTI.h"

CRTTIVoidMethod::CRTTIVoidMethod(CRTTI* owner, const char* name, TFunction function)
    : CRTTIMethod(owner, name), m_Function(function)
{
    if (owner != nullptr)
        owner->AddMethod(this);
}

void CRTTIVoidMethod::CallVoid(CRTTIObject* object) const
{
    // Void methods are game-object methods: anything else is ignored.
    if (m_Function != nullptr && dynamic_cast<IGSObject*>(object) != nullptr)
        m_Function(object);
}

CRTTI1ArgMethod::CRTTI1ArgMethod(CRTTI* owner, const char* name, TFunction function)
    : CRTTIMethod(owner, name), m_Function(function)
{
    if (owner != nullptr)
        owner->AddMethod(this);
}

void CRTTI1ArgMethod::Call1Arg(CRTTIObject* object, void* argument) const
{
    if (object != nullptr && m_Function != nullptr)
        m_Function(object, argument);
}

CRTTI2ArgMethod::CRTTI2ArgMethod(CRTTI* owner, const char* name, TFunction function)
    : CRTTIMethod(owner, name), m_Function(function)
{
    if (owner != nullptr)
        owner->AddMethod(this);
}

void CRTTI2ArgMethod::Call2Arg(CRTTIObject* object, void* first, void* second) const
{
    if (object != nullptr && m_Function != nullptr)
        m_Function(object, first, second);
}
