// Sizes of type descriptors, as the target's compiler lays the class out.
#include "ClassWriterBase.h"

namespace {

struct SScalar {
    uint32_t m_Size;
    uint32_t m_Alignment;
};

// Index: EClassLayoutType. Pointer and VTable take the platform's pointer size.
const SScalar g_Scalars[EClassLayoutType::COUNT] = {
    {0, 0}, {1, 1}, {1, 1},  {1, 1},  {2, 2},   {2, 2},   {4, 4}, {4, 4}, {8, 8}, {8, 8}, {4, 4},
    {8, 8}, {8, 4}, {12, 4}, {16, 4}, {48, 16}, {64, 16}, {4, 4}, {4, 4}, {0, 0}, {0, 0},
};

constexpr int MAX_DEPTH = 32;

uint64_t AlignUp(uint64_t value, uint32_t alignment)
{
    if (alignment < 2)
        return value;
    return (value + alignment - 1) / alignment * alignment;
}

bool ComputeAt(const ClassWriterBase::SPlatformTraits& t, uint32_t platform, const uint64_t* desc, bool asBase,
               int depth, uint32_t& outSize, uint32_t& outAlignment)
{
    outSize = 0;
    outAlignment = 0;
    if (depth > MAX_DEPTH)
        return false;
    uint64_t size = 0;
    uint32_t largest = 0;
    for (const uint64_t* w = desc; w != nullptr && *w != 0; ++w) {
        const uint32_t kind = uint32_t(*w >> 28) & 0xF;
        const uint32_t type = uint32_t(*w >> 20) & 0xFF;
        const uint32_t count = uint32_t(*w) & 0xFFFFF;
        uint32_t elementSize = 0;
        uint32_t alignment = 0;
        uint64_t n = 1;
        switch (kind) {
        case 1:
            ClassLayout::ScalarLayout(platform, type, elementSize, alignment);
            n = count;
            break;
        case 2:
            ClassLayout::ScalarLayout(platform, type, elementSize, alignment);
            alignment = count;
            break;
        case 3:
        case 4:
        case 5: {
            ++w;
            const uint64_t* nested = reinterpret_cast<const uint64_t*>(static_cast<uintptr_t>(*w));
            if (!ComputeAt(t, platform, nested, kind == 5, depth + 1, elementSize, alignment))
                return false;
            if (kind == 4)
                n = count;
            if (*w == 0)
                --w; // a null reference ends the descriptor like the zero word it is
            break;
        }
        default:
            if (kind & 2) {
                size = AlignUp(size, t.m_PointerSize);
                continue;
            }
            ClassLayout::ScalarLayout(platform, type, elementSize, alignment);
            break;
        }
        size = AlignUp(size, alignment) + n * elementSize;
        if (alignment > largest)
            largest = alignment;
    }
    if (!t.m_ReuseTailPadding || !asBase)
        size = AlignUp(size, largest);
    if (size > 0xFFFFFFFFull)
        return false;
    outSize = uint32_t(size);
    outAlignment = largest;
    return true;
}

} // namespace

namespace ClassLayout {

void ScalarLayout(uint32_t platform, uint32_t type, uint32_t& size, uint32_t& alignment)
{
    size = 0;
    alignment = 0;
    const ClassWriterBase::SPlatformTraits* t = ClassWriterBase::Traits(platform);
    if (t == nullptr || type >= EClassLayoutType::COUNT)
        return;
    if (type == EClassLayoutType::POINTER || type == EClassLayoutType::VTABLE) {
        size = alignment = t->m_PointerSize;
        return;
    }
    size = g_Scalars[type].m_Size;
    alignment = g_Scalars[type].m_Alignment;
}

bool Compute(uint32_t platform, const uint64_t* desc, bool asBase, uint32_t& size, uint32_t& alignment)
{
    const ClassWriterBase::SPlatformTraits* t = ClassWriterBase::Traits(platform);
    if (t == nullptr) {
        size = alignment = 0;
        return false;
    }
    return ComputeAt(*t, platform, desc, asBase, 0, size, alignment);
}

} // namespace ClassLayout
