#pragma once
// Visits every own field along an object's class chain: the object's class
// first, then each parent by the parent rule, each class's fields in order.
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIObject.h"

namespace rtti_detail {

template <class Visit>
void ForEachField(const CRTTIObject& object, Visit visit)
{
    const CRTTI* start = object.GetRTTI();
    for (const CRTTI* cls = start; cls != nullptr; cls = cls->GetBaseClass(start))
        for (const CRTTIField* field : cls->GetFields())
            visit(cls, field);
}

} // namespace rtti_detail
