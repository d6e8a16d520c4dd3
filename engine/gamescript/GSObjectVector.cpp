// Binary search over id-ordered vectors of engine objects.
#include "enginecore/gamescript/GSObjectVector.h"

#include "enginecore/gamescript/GSObject.h"

#include <climits>
#include <cstdint>

namespace {

int32_t IdOf(const CGSObject* object) { return object != nullptr ? object->GetID() : 0; }

// Index of an element with `id`, or -1; `insertAt` gets the first index whose
// id is greater (the final low bound).
int32_t Search(const ksl::vector<CGSObject*>& objects, int32_t id, uint32_t& insertAt)
{
    int64_t low = 0;
    int64_t high = static_cast<int64_t>(objects.size()) - 1;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        const int32_t middleId = IdOf(objects[static_cast<uint32_t>(middle)]);
        if (middleId == id) {
            insertAt = static_cast<uint32_t>(middle);
            return static_cast<int32_t>(middle);
        }
        if (middleId < id)
            low = middle + 1;
        else
            high = middle - 1;
    }
    insertAt = static_cast<uint32_t>(low);
    return -1;
}

} // namespace

int32_t CompareObjectIds(const void* first, const void* second)
{
    const int64_t a = IdOf(*static_cast<CGSObject* const*>(first));
    const int64_t b = IdOf(*static_cast<CGSObject* const*>(second));
    // The difference of two ids can overflow 32 bits; then only its sign is kept.
    const int64_t d = a - b;
    if (d > INT32_MAX)
        return 1;
    if (d < INT32_MIN)
        return -1;
    return static_cast<int32_t>(d);
}

void InsertObjectById(ksl::vector<CGSObject*>& objects, CGSObject* object)
{
    uint32_t at = 0;
    if (Search(objects, IdOf(object), at) >= 0)
        return;
    objects.insert(objects.begin() + at, object);
}

void RemoveObjectById(ksl::vector<CGSObject*>& objects, const CGSObject* object)
{
    uint32_t at = 0;
    if (Search(objects, IdOf(object), at) >= 0)
        objects.erase(objects.begin() + at);
}

CGSObject* FindObjectById(const ksl::vector<CGSObject*>& objects, int32_t id)
{
    uint32_t at = 0;
    const int32_t found = Search(objects, id, at);
    return found >= 0 ? objects[static_cast<uint32_t>(found)] : nullptr;
}
