// Control flags, render bits, the LOD-set flag and the collision type.
#include "enginecore/ctrlobj/ControlObject.h"


void CControlObject::SetFlags(uint32_t flags)
{
    EditFrameData().m_Flags = flags;
    // The level grid takes the new set once it exists (m_Grid stays null).
}

void CControlObject::SetFlagsInSubtree(uint32_t bits, bool onlyIfMissing)
{
    if (bits == 0)
        return;
    if (onlyIfMissing && (GetFrameData().m_Flags & bits) == bits)
        return;
    for (CControlObject* object = this; object != nullptr; object = NextInSubtree(object))
        object->SetFlags(object->GetFrameData().m_Flags | bits);
}

void CControlObject::ClearFlagsInSubtree(uint32_t bits, bool onlyIfPresent)
{
    if (bits == 0)
        return;
    if (onlyIfPresent && (GetFrameData().m_Flags & bits) == 0)
        return;
    for (CControlObject* object = this; object != nullptr; object = NextInSubtree(object))
        object->SetFlags(object->GetFrameData().m_Flags & ~bits);
}

void CControlObject::SetRenderable(bool renderable)
{
    const uint32_t flags = GetFrameData().m_Flags;
    SetFlags(renderable ? flags | COFlags::RENDERABLE : flags & ~static_cast<uint32_t>(COFlags::RENDERABLE));
    if (m_Control != nullptr)
        m_Control->OnHiddenByLogic(renderable);
}

namespace {
void SetRenderBits(SCOFrameData& data, uint32_t bits, bool on)
{
    if (on)
        data.m_RenderWord |= bits;
    else
        data.m_RenderWord &= ~bits;
}
} // namespace

void CControlObject::EnableRendering(bool on) { SetRenderBits(EditFrameData(), FCORender::ALL_PASSES, on); }
void CControlObject::EnableRenderingScene(bool on) { SetRenderBits(EditFrameData(), FCORender::SCENE, on); }
void CControlObject::EnableRenderingShadows(bool on) { SetRenderBits(EditFrameData(), FCORender::SHADOWS, on); }
void CControlObject::ShowExtents(bool on) { SetRenderBits(EditFrameData(), FCORender::EXTENTS, on); }

void CControlObject::ShowOnlyExtents(bool on)
{
    EnableRendering(!on);
    ShowExtents(on);
}

void CControlObject::SetLodSetFlag(bool on)
{
    // Walked without recursion; a class that keeps the flag to itself stops
    // the walk below it.
    ksl::vector<CControlObject*> pending;
    pending.push_back(this);
    while (!pending.empty()) {
        CControlObject* object = pending.back();
        pending.pop_back();
        SetRenderBits(object->EditFrameData(), FCORender::LOD_SET, on);
        if (object == this || object->PassesLodSetFlagDown())
            for (CControlObject* child = object->GetFrameData().m_FirstChild; child != nullptr;
                 child = child->GetFrameData().m_NextSibling)
                pending.push_back(child);
    }
}

void CControlObject::SetCollType(uint32_t type) { m_CollisionFlags = (m_CollisionFlags & ~0xFu) | (type & 0xFu); }

void CControlObject::OnParentChanged(CControlObject* parent)
{
    const bool lodParent = parent != nullptr && parent->IsLodObject();
    if (parent == nullptr || (!lodParent && (parent->GetFrameData().m_Flags & COFlags::GRID_RENDERABLE) != 0)) {
        SetFlagsInSubtree(COFlags::GRID_RENDERABLE, true);
        return;
    }
    ClearFlagsInSubtree(COFlags::GRID_RENDERABLE, true);
    if (!lodParent)
        SetLodSetFlag(parent->GetLodSetFlag());
}
