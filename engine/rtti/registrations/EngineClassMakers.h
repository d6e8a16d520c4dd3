#pragma once
// Makers of the engine class rows. A row switches from waiting to its real
// kind by naming one of these, for example
//   MakeGameScript<Anim::Editor::CGraph, &Anim::Editor::CGraph::RegisterRTTI>
// or, for a description its owner builds in its own registration function
// (before the tables), a null maker and the owner's getter:
//   WAITING, &CGameObject::GetStaticRTTI
#include "enginecore/rtti/EngineClassRegistration.h"
#include "enginecore/rtti/RTTIKinds.h"

#include <new>

namespace EngineClassMakers {

/// A waiting row: no fields, creates nothing.
inline constexpr SEngineClassRow::TMaker WAITING = nullptr;

template <class Description>
CRTTI* Build(const SEngineClassRow& row, void* storage, const CRTTI* base, const CRTTI* engineClass,
             CRTTI::TFieldRegistration fields, int32_t objectSize)
{
    static_assert(sizeof(Description) == sizeof(CRTTI), "a creatable kind adds no data");
    return new (storage) Description(row.m_Name, row.m_Id, fields, base, engineClass, nullptr, row.m_Interface, false,
                                     objectSize, row.m_MemCategory);
}

template <class T, CRTTI::TFieldRegistration Fields = nullptr>
CRTTI* MakePlain(const SEngineClassRow& row, void* storage, const CRTTI* base, const CRTTI* engineClass)
{
    return Build<CRTTI>(row, storage, base, engineClass, Fields, static_cast<int32_t>(sizeof(T)));
}

template <class T, CRTTI::TFieldRegistration Fields = nullptr>
CRTTI* MakeNative(const SEngineClassRow& row, void* storage, const CRTTI* base, const CRTTI* engineClass)
{
    return Build<CRTTINative<T>>(row, storage, base, engineClass, Fields, static_cast<int32_t>(sizeof(T)));
}

template <class T, CRTTI::TFieldRegistration Fields = nullptr>
CRTTI* MakeGameScript(const SEngineClassRow& row, void* storage, const CRTTI* base, const CRTTI* engineClass)
{
    return Build<CRTTIGameScript<T>>(row, storage, base, engineClass, Fields, static_cast<int32_t>(sizeof(T)));
}

} // namespace EngineClassMakers

/// The rows of the tables, in build order.
struct SEngineClassTables {
    const SEngineClassRow* m_Rows;
    int32_t m_Count;
    const int32_t* m_GroupEnds; ///< one past each group's last row
    int32_t m_GroupCount;
};
const SEngineClassTables& EngineClassTables();
