#pragma once
// Calls a visitor for each field an object's classes declare, starting at
// the most derived class and climbing through its parents (see CRTTI's
// parent rule), fields in declaration order within each class.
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
