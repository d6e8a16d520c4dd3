// Render-target sets: the textures a pass draws into and the size it expects.
#include "device/Slots.h"
#include "resources/Textures.h"
#include "vfsys/Log.h"

#include <new>

namespace rdx {

RRenderTargetSet* RCreateRenderTarget(uint32_t width, uint32_t height, uint32_t colourCount, uint32_t)
{
    RRenderTargetSet* set = new (std::nothrow) RRenderTargetSet;
    if (set == nullptr)
        return nullptr;
    uint32_t backWidth = 0, backHeight = 0;
    if (width == 0 || height == 0)
        RGetBackBufferSize(&backWidth, &backHeight);
    set->m_Width = width != 0 ? width : backWidth;
    set->m_Height = height != 0 ? height : backHeight;
    set->m_ColourCount = colourCount;
    return set;
}

void RSetRenderTarget(RRenderTargetSet* set, int32_t slot, uint32_t selector, RTexture* texture, uint32_t value0,
                      uint32_t value1)
{
    if (set == nullptr)
        return;
    if (slot < -1 || slot > 3) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "SRendererAPI::RSetRenderTarget",
                 "Entry index %d is neither -1 nor 0-3; refused.\n", slot);
        return;
    }
    if (texture != nullptr && (texture->m_Width != set->m_Width || texture->m_Height != set->m_Height) &&
        LOG_ENABLED(Log::ELevel::WARN, "Renderer"))
        LOG_FUNC(Log::ELevel::WARN, "Renderer", "SRendererAPI::RSetRenderTarget",
                 "Wrong size. Expected %dx%d but was %dx%d\n", static_cast<int>(set->m_Width),
                 static_cast<int>(set->m_Height), static_cast<int>(texture->m_Width),
                 static_cast<int>(texture->m_Height));
    RRenderTargetEntry& entry = set->m_Entries[slot < 0 ? 4 : slot];
    entry.m_Target = texture;
    entry.m_Value0 = value0;
    entry.m_Value1 = value1;
    entry.m_Kind = static_cast<int32_t>(selector);
    entry.m_Index = slot;
}

void RReleaseRenderTarget(RRenderTargetSet** set)
{
    if (set == nullptr)
        return;
    delete *set;
    *set = nullptr;
}

} // namespace rdx
