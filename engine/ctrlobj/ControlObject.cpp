// The control object's life: creation, binding, joining and leaving levels,
// teardown, destruction, the frame-data copies and the placement copy.
#include "enginecore/ctrlobj/ControlObject.h"

#include "enginecore/kernel/ThreadContextManager.h"
#include "enginecore/level/Level.h"
#include "enginecore/rtti/RTTI.h"

#include "vfsys/Log.h"

IControlObject::~IControlObject() = default;
void IControlObject::OnObjectMoved(uint32_t) {}
void IControlObject::OnDetached() {}
void IControlObject::OnHiddenByLogic(bool) {}

namespace {
/// Collision-flag bits exchanged as one group by the placement copy.
constexpr uint32_t COLLISION_GROUP_BITS = 0x000FF000u;
} // namespace

CControlObject::CControlObject(IGSObject* gameObject) : CGSObject(gameObject)
{
    m_Control = dynamic_cast<IControlObject*>(gameObject);
    if (m_Control != nullptr)
        m_Control->SetControlEngineObject(this);
    // The simulation copy is filled in context 0 whatever thread creates the
    // object, so that it starts valid.
    const uint32_t saved = CThreadContextManager::GetContextIndex();
    CThreadContextManager::SetContextIndex(CThreadContextManager::CONTEXT_NEUTRAL);
    SCOFrameData& data = EditFrameData();
    data.m_RenderWord &= ~FCORender::SYNCED_UPPER;
    data.m_Flags = COFlags::DEFAULT_SET;
    data.m_Parent = data.m_FirstChild = data.m_PrevSibling = data.m_NextSibling = nullptr;
    data.m_RenderWord = (data.m_RenderWord & ~FCORender::RENDER_BITS) | FCORender::ALL_PASSES;
    CThreadContextManager::SetContextIndex(saved);
}

CControlObject::~CControlObject()
{
    delete m_ChildLinks;
    delete m_Sounds;
    delete m_EffectLinks;
    delete m_ExtraPhysicsConfigs;
    // The frame-data node gives its registration back in its own destructor.
}

void CControlObject::BindGameObject(IGSObject* gameObject)
{
    SetGameObject(gameObject);
    m_Control = dynamic_cast<IControlObject*>(gameObject);
}

const SCOFrameData& CControlObject::GetFrameData() const
{
    return CThreadContextManager::GetContextIndex() <= CThreadContextManager::CONTEXT_SIMULATION ? m_SimData
                                                                                                 : m_RenderData;
}

SCOFrameData& CControlObject::EditFrameData()
{
    m_FrameNode.MarkChanged();
    return m_SimData;
}

void CControlObject::CopyFrameData()
{
    m_RenderData.m_Parent = m_SimData.m_Parent;
    m_RenderData.m_FirstChild = m_SimData.m_FirstChild;
    m_RenderData.m_PrevSibling = m_SimData.m_PrevSibling;
    m_RenderData.m_NextSibling = m_SimData.m_NextSibling;
    m_RenderData.m_WorldExtents = m_SimData.m_WorldExtents;
    m_RenderData.m_Flags = m_SimData.m_Flags;
    // Of the upper half only the LOD-set and cache bits travel: the render
    // side keeps its own bits 18-31.
    const uint32_t kept = m_RenderData.m_RenderWord & ~(FCORender::RENDER_BITS | FCORender::SYNCED_UPPER);
    m_RenderData.m_RenderWord = kept | (m_SimData.m_RenderWord & (FCORender::RENDER_BITS | FCORender::SYNCED_UPPER));
}

void CControlObject::SetLevel(CLevel* level, int32_t id)
{
    // The grid does not exist yet; an object in one would leave it here.
    m_Grid = nullptr;
    const SCOFrameData& data = GetFrameData();
    if (data.m_Parent != nullptr || data.m_FirstChild != nullptr) {
        const char* name = GetName() != nullptr ? GetName() : "";
        const CRTTI* cls = GetRTTI();
        const char* className = cls != nullptr && cls->GetClassNameA() != nullptr ? cls->GetClassNameA() : "";
        LOG_LINE(Log::ELevel::WARN, "CLOG",
                 "WARNING: [CControlObject::SetLevel] Obiekt %s (%s) jest podlaczony do hierarchii!\n", name,
                 className);
    }
    CGSObject::SetLevel(level, id);
    const float now = level != nullptr ? level->GetLevelTimeSeconds() : 0.0f;
    m_LastAnimUpdateTime = now;
    m_LastAnimApplyTime = now;
}

void CControlObject::LogTeardownStep(const char* text) const
{
    if (TestFlags(LOG_TEARDOWN))
        LOG_LINE(Log::ELevel::INFO, "CLOG", "%s", text);
}

void CControlObject::Teardown()
{
    LogTeardownStep("[~CControlObject] Start\n");
    LogTeardownStep("[~CControlObject] Delete object in level\n");
    if (m_Level != nullptr) {
        m_Level->ForgetGameObject(this, false);
        m_Level->RemoveInvalidDataObject(this);
    }
    LogTeardownStep("[~CControlObject] Release physics\n");
    // No physics service yet: nothing was ever created, only the records go.
    m_PhysicsConfig = nullptr;
    delete m_ExtraPhysicsConfigs;
    m_ExtraPhysicsConfigs = nullptr;
    m_PlodRecord = nullptr;
    LogTeardownStep("[~CControlObject] Unregister in interaction map\n");
    m_InteractionIndex = -1;
    LogTeardownStep("[~CControlObject] Remove all sounds\n");
    delete m_Sounds;
    m_Sounds = nullptr;
    LogTeardownStep("[~CControlObject] Remove all new fxes\n");
    delete m_EffectLinks;
    m_EffectLinks = nullptr;
    if ((GetFrameData().m_Flags & COFlags::FXTRACE_LINKED) != 0)
        SetFlags(GetFrameData().m_Flags & ~static_cast<uint32_t>(COFlags::FXTRACE_LINKED));
    LogTeardownStep("[~CControlObject] Delete hierarchy\n");
    // The children go first so that they keep the place they had; the
    // object's own detach would otherwise move them along with it.
    while (CControlObject* child = GetFrameData().m_FirstChild)
        child->DetachFromParent(true);
    DetachFromParent(false);
    LogTeardownStep("[~CControlObject] Remove control object from level\n");
    if (m_Level != nullptr) {
        LogTeardownStep("[~CControlObject] Remove control object from level grid\n");
        m_PendingGridUpdate = 0;
        m_Grid = nullptr;
    }
    LogTeardownStep("[~CControlObject] End\n");
}

void CControlObject::DestroyEngineSide()
{
    Teardown();
    CGSObject::DestroyEngineSide();
}

bool CControlObject::IsControlObject(const CGSObject* object)
{
    return dynamic_cast<const CControlObject*>(object) != nullptr;
}

bool CControlObject::IsOfEngineClass(int32_t id) const
{
    const CRTTI* cls = GetRTTI();
    const CRTTI* native = cls != nullptr ? cls->GetNativeClass() : nullptr;
    return native != nullptr && native->GetClassID() == id;
}

bool CControlObject::CopyFrom(const CGSObject* source)
{
    const CControlObject* other = dynamic_cast<const CControlObject*>(source);
    if (other == nullptr)
        return false;
    SetWorldXformNoPropagate(other->GetWorldXform());
    NotifyMatrixChanged(1, 3);
    SetFlags(other->GetFrameData().m_Flags);
    m_CollisionFlags = ((m_CollisionFlags | other->m_CollisionFlags) & ~COLLISION_GROUP_BITS) |
                       (other->m_CollisionFlags & COLLISION_GROUP_BITS);
    SetCollType(other->m_CollisionFlags & 0xF);
    // Only this object's own LOD-set bit: its children keep theirs.
    SCOFrameData& data = EditFrameData();
    if (other->GetLodSetFlag())
        data.m_RenderWord |= FCORender::LOD_SET;
    else
        data.m_RenderWord &= ~FCORender::LOD_SET;
    return true;
}

void CControlObject::CalcMemoryUsage(uint32_t& objectSize, uint32_t& dynamicBytes) const
{
    objectSize = sizeof(CControlObject);
    if (m_Sounds != nullptr && m_Sounds->capacity() != 0)
        dynamicBytes += m_Sounds->capacity() * sizeof(void*) + sizeof(*m_Sounds);
    if (m_EffectLinks != nullptr)
        dynamicBytes += m_EffectLinks->size() * sizeof(void*);
    if (m_ChildLinks != nullptr)
        dynamicBytes += m_ChildLinks->size() * sizeof(SChildLinkRecord);
}
