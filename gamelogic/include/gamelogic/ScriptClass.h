#pragma once
// The class description of a game-library class: a CRTTI whose instances
// are made with `new T`. Game classes start unnumbered; the engine numbers
// them once every class is registered.
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTITypes.h"

template <class T>
class CScriptClassRTTI : public CRTTI {
public:
    CScriptClassRTTI(const char* name, const CRTTI* base, const CRTTI* engineClass, IScriptManager* manager,
                     int32_t classId = ERTTIClassId::NO_ID)
        : CRTTI(name, classId, nullptr, base, engineClass, manager, false, false, static_cast<int32_t>(sizeof(T)),
                EMem::GAMESCRIPT)
    {
    }
    CRTTIObject* CreateInstance() const override { return new T(this); }
};
