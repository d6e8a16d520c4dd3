// The editor's per-object bookkeeping.
#include "enginecore/gameobject/EditorData.h"

bool CEditorData::IsFieldChanged(const CRTTIField* field) const
{
    for (const CRTTIField* f : m_Changed)
        if (f == field)
            return true;
    return false;
}

void CEditorData::SetFieldChanged(const CRTTIField* field, bool changed)
{
    for (uint32_t i = 0; i < m_Changed.size(); ++i) {
        if (m_Changed[i] != field)
            continue;
        if (!changed)
            m_Changed.erase(m_Changed.begin() + i);
        return;
    }
    if (changed)
        m_Changed.push_back(field);
}

bool CEditorData::IsFieldExpanded(const CRTTIField* field, int32_t index) const
{
    for (const SExpanded& e : m_Expanded)
        if (e.m_Field == field && e.m_Index == index)
            return true;
    return false;
}

void CEditorData::SetFieldExpanded(const CRTTIField* field, int32_t index, bool expanded)
{
    for (uint32_t i = 0; i < m_Expanded.size(); ++i) {
        if (m_Expanded[i].m_Field != field || m_Expanded[i].m_Index != index)
            continue;
        if (!expanded)
            m_Expanded.erase(m_Expanded.begin() + i);
        return;
    }
    if (expanded)
        m_Expanded.push_back({field, index});
}

void CEditorData::CopyFrom(const CEditorData& other)
{
    if (&other == this)
        return;
    m_Flags = other.m_Flags;
    m_Changed = other.m_Changed;
    m_Expanded = other.m_Expanded;
    m_RawChunks = other.m_RawChunks;
}
