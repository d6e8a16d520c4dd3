// The light-type registry with its built-in types. Loading the definitions
// file that adds more types belongs to the material manager's start-up.
#include "enginecore/render/LightTypes.h"

#include <cstring>

namespace {
const char* const kBuiltIn[] = {"envprobe", "lightmap", "sun", "dir", "omni", "spot"};
constexpr uint32_t kBuiltInCount = sizeof(kBuiltIn) / sizeof(kBuiltIn[0]);
} // namespace

namespace LightTypes {

uint32_t Count() { return kBuiltInCount; }

const char* Name(uint32_t type) { return type < kBuiltInCount ? kBuiltIn[type] : ""; }

uint32_t Find(const char* name)
{
    if (name == nullptr)
        return UNKNOWN;
    for (uint32_t i = 0; i < kBuiltInCount; ++i)
        if (std::strcmp(kBuiltIn[i], name) == 0)
            return i;
    return UNKNOWN;
}

} // namespace LightTypes
