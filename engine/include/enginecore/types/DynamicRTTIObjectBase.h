#pragma once
// CDynamicRTTIObject: the common base of dynamic value stores. Lookups of
// values it does not hold answer neutral values; stores with real dynamic
// fields override them.
#include "enginecore/Export.h"
#include "enginecore/math/Vec4.h"
#include "enginecore/rtti/DynamicRTTIObject.h"

class ENGINE_API CDynamicRTTIObject : public IDynamicRTTIObject {
public:
    /// A shared zero vector whatever the name.
    virtual const vec4& GetVec4(const char* name) const;

protected:
    ~CDynamicRTTIObject() = default;
};
