#pragma once
// Vectors of engine objects kept in ascending id order, so that an object is
// found by binary search (the level's loaded objects, private-owner look-ups).
#include "enginecore/Export.h"

#include "ksl/vector.h"

#include <cstdint>

class CGSObject;

/// qsort comparison of two `CGSObject*` slots: first id minus second id, a
/// null object counting as id 0.
ENGINE_API int32_t CompareObjectIds(const void* first, const void* second);
/// Inserts `object` where its id keeps the order; nothing when an object with
/// that id is present already (even a different one).
ENGINE_API void InsertObjectById(ksl::vector<CGSObject*>& objects, CGSObject* object);
/// Removes the element with `object`'s id; nothing when there is none.
ENGINE_API void RemoveObjectById(ksl::vector<CGSObject*>& objects, const CGSObject* object);
/// The element with that id, or null.
ENGINE_API CGSObject* FindObjectById(const ksl::vector<CGSObject*>& objects, int32_t id);
