// Placement and hierarchy of control objects: matrices, directions, the
// matrix-changed notification, attaching and detaching.
#include "enginecore/ctrlobj/ControlObject.h"

#include <cmath>

namespace {
/// The frame with forward axis `dir` placed at `position`; the up vector is
/// the world's up unless `dir` runs along it.
mtx34 FrameFromDirection(const vec3& position, const vec3& dir)
{
    vec3 up(0.0f, 1.0f, 0.0f);
    const vec3 across = dir.cross(up);
    if (std::fabs(across.x) <= 1e-5f && std::fabs(across.y) <= 1e-5f && std::fabs(across.z) <= 1e-5f) {
        const float ax = std::fabs(dir.x), ay = std::fabs(dir.y), az = std::fabs(dir.z);
        if (az < ax && az < ay)
            up = vec3(0.0f, 0.0f, 1.0f);
        else if (ax <= ay)
            up = vec3(1.0f, 0.0f, 0.0f);
        else
            up = vec3(0.0f, 1.0f, 0.0f);
        up = up - dir * (up.dot(dir) / dir.dot(dir));
        const float length = up.length();
        if (length > 1e-6f)
            up = up * (1.0f / length);
    }
    mtx34 frame;
    const vec3 forward = dir * (1.0f / dir.length());
    vec3 side = up.cross(forward);
    if (side.length() < 1e-4f)
        side = vec3(1.0f, 0.0f, 0.0f).cross(forward);
    side = side * (1.0f / side.length());
    frame.set_axis(0, side);
    frame.set_axis(1, forward.cross(side));
    frame.set_axis(2, forward);
    frame.set_translation(position);
    return frame;
}

bool IsUsableDirection(const vec3& dir) { return dir.dot(dir) >= 1e-4f; }
} // namespace

vec3 CControlObject::GetLocalScale() const
{
    const mtx34& local = m_Node->GetLocal();
    return {local.get_axis(0).length(), local.get_axis(1).length(), local.get_axis(2).length()};
}

CControlObject* CControlObject::NextInSubtree(const CControlObject* object) const
{
    const SCOFrameData* data = &object->GetFrameData();
    if (data->m_FirstChild != nullptr)
        return data->m_FirstChild;
    while (object != this) {
        if (data->m_NextSibling != nullptr)
            return data->m_NextSibling;
        object = data->m_Parent;
        data = &object->GetFrameData();
    }
    return nullptr;
}

void CControlObject::ResolveSubtree()
{
    for (CControlObject* object = NextInSubtree(this); object != nullptr; object = NextInSubtree(object))
        object->m_Node->Resolve();
}

void CControlObject::SetLocalXform(const mtx34& local)
{
    m_Node->SetLocal(local);
    ResolveSubtree();
    NotifyMatrixChanged(1, 3);
}

void CControlObject::SetWorldXform(const mtx34& world)
{
    SetWorldXformNoPropagate(world);
    NotifyMatrixChanged(1, 3);
}

void CControlObject::SetWorldXformNoPropagate(const mtx34& world)
{
    m_Node->SetWorld(world);
    ResolveSubtree();
}

void CControlObject::SetLocalPosition(const vec3& position)
{
    mtx34 local = m_Node->GetLocal();
    local.set_translation(position);
    SetLocalXform(local);
}

void CControlObject::SetWorldPosition(const vec3& position)
{
    mtx34 world = m_Node->GetWorld();
    world.set_translation(position);
    SetWorldXform(world);
}

void CControlObject::SetLocalDir(const vec3& dir)
{
    if (IsUsableDirection(dir))
        SetLocalXform(FrameFromDirection(GetLocalPosition(), dir));
}

void CControlObject::SetWorldDir(const vec3& dir)
{
    if (IsUsableDirection(dir))
        SetWorldXform(FrameFromDirection(GetWorldPosition(), dir));
}

void CControlObject::SetWorldPositionAndDir(const vec3& position, const vec3& dir)
{
    if (IsUsableDirection(dir))
        SetWorldXform(FrameFromDirection(position, dir));
}

void CControlObject::NotifyMatrixChanged(uint32_t kind, uint32_t mode)
{
    if ((kind & 0xFF) == 0)
        return;
    if ((kind & 0x5) == 0)
        mode &= ~1u;
    EditFrameData().m_RenderWord &= ~FCORender::WORLD_EXTENTS_VALID;
    if (m_Control != nullptr)
        m_Control->OnObjectMoved(kind);
    if ((kind & 1) != 0 && m_Sounds != nullptr && !m_Sounds->empty())
        m_SoundsNeedReposition = 1;
    if ((mode & 1) != 0) {
        kind &= ~4u;
        // Every descendant is told in turn; the walk needs no recursion.
        for (CControlObject* object = NextInSubtree(this); object != nullptr; object = NextInSubtree(object)) {
            object->EditFrameData().m_RenderWord &= ~FCORender::WORLD_EXTENTS_VALID;
            if (object->m_Control != nullptr)
                object->m_Control->OnObjectMoved(kind);
            if ((kind & 1) != 0 && object->m_Sounds != nullptr && !object->m_Sounds->empty())
                object->m_SoundsNeedReposition = 1;
        }
    }
    if ((mode & 2) != 0 && GetFrameData().m_Parent != nullptr)
        GetFrameData().m_Parent->OnChildMatrixChanged(kind);
}

void CControlObject::OnChildMatrixChanged(uint32_t kind)
{
    if (CControlObject* parent = GetFrameData().m_Parent)
        parent->OnChildMatrixChanged(kind);
}

void CControlObject::CollectChildren(ksl::vector<CControlObject*>& out) const
{
    for (CControlObject* child = GetFrameData().m_FirstChild; child != nullptr;
         child = child->GetFrameData().m_NextSibling)
        out.push_back(child);
}

bool CControlObject::AttachChild(CControlObject* child, bool keepWorld)
{
    if (child == nullptr)
        return false;
    child->DetachFromParent(keepWorld);
    // A child without children can only close a cycle with itself; skipping
    // the ancestor walk then keeps building a long chain linear.
    if (child == this)
        return false;
    if (child->GetFrameData().m_FirstChild != nullptr)
        for (const CControlObject* walk = this; walk != nullptr; walk = walk->GetFrameData().m_Parent)
            if (walk == child)
                return false;
    const mtx34 world = child->GetWorldXform();
    // The scene nodes mirror this hierarchy, which was checked above.
    child->m_Node->LinkChecked(m_Node);
    SCOFrameData& childData = child->EditFrameData();
    SCOFrameData& data = EditFrameData();
    childData.m_NextSibling = data.m_FirstChild;
    childData.m_PrevSibling = nullptr;
    if (data.m_FirstChild != nullptr)
        data.m_FirstChild->EditFrameData().m_PrevSibling = child;
    data.m_FirstChild = child;
    childData.m_Parent = this;
    if (keepWorld)
        child->SetWorldXformNoPropagate(world);
    else {
        child->m_Node->Resolve();
        child->ResolveSubtree();
        child->NotifyMatrixChanged(1, 3);
    }
    OnChildAttached(child);
    child->OnParentChanged(this);
    return true;
}

void CControlObject::DetachChild(CControlObject* child, bool keepWorld)
{
    if (child != nullptr)
        child->DetachFromParent(keepWorld);
}

void CControlObject::DetachFromParent(bool keepWorld)
{
    SCOFrameData& data = EditFrameData();
    CControlObject* parent = data.m_Parent;
    if (parent == nullptr)
        return;
    const mtx34 world = GetWorldXform();
    m_Node->Unlink();
    if (data.m_PrevSibling != nullptr)
        data.m_PrevSibling->EditFrameData().m_NextSibling = data.m_NextSibling;
    else
        parent->EditFrameData().m_FirstChild = data.m_NextSibling;
    if (data.m_NextSibling != nullptr)
        data.m_NextSibling->EditFrameData().m_PrevSibling = data.m_PrevSibling;
    data.m_Parent = data.m_PrevSibling = data.m_NextSibling = nullptr;
    if (keepWorld)
        SetWorldXformNoPropagate(world);
    else {
        m_Node->Resolve();
        ResolveSubtree();
        NotifyMatrixChanged(1, 3);
    }
    parent->OnChildDetached(this);
    OnParentChanged(nullptr);
    if (m_Control != nullptr)
        m_Control->OnDetached();
}

void CControlObject::OnChildAttached(CControlObject*) {}
void CControlObject::OnChildDetached(CControlObject*) {}
