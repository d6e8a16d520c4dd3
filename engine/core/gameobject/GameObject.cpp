// The editor-facing base of engine objects.
#include "enginecore/gameobject/GameObject.h"

#include "enginecore/gameobject/EditorData.h"
#include "enginecore/kernel/ClassWriter.h"
#include "enginecore/rtti/RTTI.h"

#include <atomic>

namespace {
std::atomic<bool> s_EditorMode{false};
CRTTI* s_RTTI = nullptr;
} // namespace

CGameObject::CGameObject()
{
    if (s_EditorMode.load(std::memory_order_relaxed))
        m_EditorData = new CEditorData(this);
}

CGameObject::~CGameObject()
{
    delete m_EditorData;
    m_EditorData = nullptr;
}

const CRTTI* CGameObject::GetRTTI() const { return s_RTTI; }
const CRTTI* CGameObject::GetEngineRTTI() const { return s_RTTI; }

bool CGameObject::ShouldSaveField(const CRTTIField* field) const
{
    if (m_EditorData == nullptr)
        return true;
    const CRTTI* cls = GetRTTI();
    if (cls != nullptr && cls->IsSetFieldForcedToSave(field))
        return true;
    return m_EditorData->IsFieldChanged(field);
}

bool CGameObject::OnFieldChanged(const CRTTIField* field)
{
    if (field != nullptr && m_EditorData != nullptr)
        m_EditorData->SetFieldChanged(field, true);
    return false;
}

void CGameObject::SetFieldExpanded(const CRTTIField* field, int32_t index, bool expanded)
{
    if (m_EditorData != nullptr)
        m_EditorData->SetFieldExpanded(field, index, expanded);
}

bool CGameObject::IsFieldExpanded(const CRTTIField* field, int32_t index) const
{
    return m_EditorData != nullptr && m_EditorData->IsFieldExpanded(field, index);
}

bool CGameObject::IsFieldChanged(const CRTTIField* field) const
{
    return m_EditorData == nullptr || m_EditorData->IsFieldChanged(field);
}

void CGameObject::SetFieldChangedFlag(const CRTTIField* field, bool changed)
{
    if (m_EditorData != nullptr)
        m_EditorData->SetFieldChanged(field, changed);
}

void CGameObject::CalcMemoryUsage(SRTTIMemoryUsage& usage) const { usage.m_Size = CalcMemoryUsageBytes(); }

void CGameObject::ClassWriterSave(IClassWriter* writer, bool flag) const
{
    if (writer == nullptr)
        return;
    ClassWriterClassGuard block = writer->BeginClass(CLASS_ID, 16, 0, flag ? 5 : 1, 8);
    CRTTIObject::ClassWriterSave(writer, true);
    writer->WritePointer(nullptr);
}

bool CGameObject::SetSelectedEditor(bool selected)
{
    if (m_EditorData == nullptr)
        return false;
    const bool previous = (m_EditorData->m_Flags & CEditorData::SELECTED) != 0;
    if (selected)
        m_EditorData->m_Flags |= CEditorData::SELECTED;
    else
        m_EditorData->m_Flags &= ~CEditorData::SELECTED;
    return previous;
}

bool CGameObject::SetEditorFlag(bool value)
{
    if (m_EditorData == nullptr)
        return false;
    const bool previous = (m_EditorData->m_Flags & CEditorData::EDITOR_FLAG) != 0;
    if (value)
        m_EditorData->m_Flags |= CEditorData::EDITOR_FLAG;
    else
        m_EditorData->m_Flags &= ~CEditorData::EDITOR_FLAG;
    return previous;
}

bool CGameObject::GetEditorFlag() const
{
    return m_EditorData != nullptr && (m_EditorData->m_Flags & CEditorData::EDITOR_FLAG) != 0;
}

void CGameObject::CopyEditorData(const CGameObject* other)
{
    if (other != nullptr && other->m_EditorData != nullptr && m_EditorData != nullptr)
        m_EditorData->CopyFrom(*other->m_EditorData);
}

bool CGameObject::IsEditorMode() { return s_EditorMode.load(std::memory_order_relaxed); }
void CGameObject::SetEditorMode(bool on) { s_EditorMode.store(on, std::memory_order_relaxed); }
const CRTTI* CGameObject::GetStaticRTTI() { return s_RTTI; }
void CGameObject::SetStaticRTTI(CRTTI* rtti) { s_RTTI = rtti; }
