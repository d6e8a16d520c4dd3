// Whether a surface's vertex layout has every attribute a material needs.
#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/materials/Material.h"
#include "enginecore/render/surfaces/Surface.h"

#include <cstdio>

namespace {

const char* UsageName(uint32_t usage)
{
    static const char* const kNames[] = {"Position", "BlendWeight", "BlendIndices", "Normal",     "PSize",
                                         "TexCoord", "Tangent",     "Binormal",     "TessFactor", "PositionT",
                                         "Color",    "Fog",         "Depth",        "Sample"};
    return usage < sizeof kNames / sizeof kNames[0] ? kNames[usage] : "Unknown";
}

bool HasElement(const CSurface* surface, uint32_t usage, uint32_t usageIndex)
{
    for (uint32_t i = 0; i < surface->m_ElementCount; ++i) {
        const uint32_t d = surface->m_Elements[i].m_Desc;
        if ((d & 0x1F) == usage && ((d >> 5) & 0xF) == usageIndex)
            return true;
    }
    return false;
}

} // namespace

ksl::string& CheckVertexAttributes(ksl::string& result, IMaterial* material, CSurface* surface)
{
    result.clear();
    if (g_Renderer != nullptr && g_Renderer->IsNullRenderer())
        return result;
    if (material == nullptr || surface == nullptr) {
        result = "NULL passed as argument!";
        return result;
    }
    char line[160];
    for (uint32_t word : material->GetRequiredAttributes()) {
        const uint32_t usage = word & 0x1F;
        const uint32_t usageIndex = (word >> 5) & 0xF;
        if (HasElement(surface, usage, usageIndex))
            continue;
        std::snprintf(line, sizeof line, "attribute missing: %s%u\n", UsageName(usage), usageIndex);
        result += line;
    }
    if (!result.empty()) {
        const char* name = material->GetName();
        std::snprintf(line, sizeof line, "required by %s & %04X", name != nullptr ? name : "",
                      unsigned(material->GetLoadFlags()));
        result += line;
    }
    return result;
}
