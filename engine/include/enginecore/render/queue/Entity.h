#pragma once
// What a batched queue needs of the objects that draw its items: four draw
// operations that each take the context, the first item and the items left
// in its list, draw a run, and answer how many items they consumed.
#include "enginecore/Export.h"

#include <cstdint>

class IHLRenderContext;
struct SRenderItemSort;

class ENGINE_API CEntity {
public:
    virtual ~CEntity() = default;
    virtual uint32_t Draw(IHLRenderContext* context, SRenderItemSort* first, uint32_t left);
    virtual uint32_t SetupDynRendering(IHLRenderContext* context, SRenderItemSort* first, uint32_t left);
    virtual uint32_t DrawInstanced(IHLRenderContext* context, SRenderItemSort* first, uint32_t left);
    virtual uint32_t DrawBatch(IHLRenderContext* context, SRenderItemSort* first, uint32_t left);
};
