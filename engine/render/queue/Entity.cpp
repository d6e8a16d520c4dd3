// Default draws of a queue's entities: each consumes its one item.
#include "enginecore/render/queue/Entity.h"

uint32_t CEntity::Draw(IHLRenderContext*, SRenderItemSort*, uint32_t) { return 1; }
uint32_t CEntity::SetupDynRendering(IHLRenderContext*, SRenderItemSort*, uint32_t) { return 1; }
uint32_t CEntity::DrawInstanced(IHLRenderContext*, SRenderItemSort*, uint32_t) { return 1; }
uint32_t CEntity::DrawBatch(IHLRenderContext*, SRenderItemSort*, uint32_t) { return 1; }
