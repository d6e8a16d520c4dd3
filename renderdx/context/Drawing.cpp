// Set-up and release of the drawing code's module state with the device.
#include "context/ConstantBuffers.h"
#include "context/Pipelines.h"
#include "device/Slots.h"
#include "frame/RenderContext.h"
#include "shaders/Shaders.h"
#include "states/States.h"

namespace rdx {

void CreateDrawingObjects()
{
    InstallDrawHandlers();
    SRenderContext& context = ImmediateContext();
    context.m_Immediate = true;
    if (context.m_Constants == nullptr)
        context.m_Constants = CreateConstantBufferSet(context.m_List);
}

void DestroyDrawingObjects()
{
    SRenderContext& context = ImmediateContext();
    DestroyConstantBufferSet(context.m_Constants);
    context.m_Constants = nullptr;
    DestroySamplers();
    DropBufferLocks();
    ClearVertexLayouts();
}

} // namespace rdx
