// Value-less editor fields.
#include "enginecore/rtti/RTTIFieldTrigger.h"

CRTTIFieldTrigger::CRTTIFieldTrigger()
{
    m_Type = ERTTIType::TRIGGER;
    m_Flags = FRTTIFieldFlags::EDIT;
    m_EditFlags = FRTTIEditFlags::TRIGGER_BUTTON;
}

ksl::string CRTTIFieldTrigger::ToString(const CRTTIObject*) const { return ksl::string(); }
void CRTTIFieldTrigger::FromString(CRTTIObject*, const char*) const {}
bool CRTTIFieldTrigger::CompareStringA(const CRTTIObject*, const char*) const { return false; }
bool CRTTIFieldTrigger::Save(const CRTTIObject*, fs::ifile&) const { return true; }
bool CRTTIFieldTrigger::Load(CRTTIObject*, fs::ifile&, IPtrResolver&, bool) const { return true; }
int CRTTIFieldTrigger::ToBuffer(const CRTTIObject*, void*, int) const { return 0; }
int CRTTIFieldTrigger::FromBuffer(CRTTIObject*, const void*, int) const { return 0; }
int CRTTIFieldTrigger::GetBufferDataSize(const CRTTIObject*) const { return 0; }

CRTTIFieldVectorContainer::CRTTIFieldVectorContainer()
{
    m_Type = ERTTIType::VOID_VALUE;
    m_EditFlags = 0;
}

ksl::string CRTTIFieldVectorContainer::ToString(const CRTTIObject*) const { return ksl::string(); }
void CRTTIFieldVectorContainer::FromString(CRTTIObject*, const char*) const {}
bool CRTTIFieldVectorContainer::CompareStringA(const CRTTIObject*, const char*) const { return false; }
bool CRTTIFieldVectorContainer::Save(const CRTTIObject*, fs::ifile&) const { return true; }
bool CRTTIFieldVectorContainer::Load(CRTTIObject*, fs::ifile&, IPtrResolver&, bool) const { return true; }
int CRTTIFieldVectorContainer::GetBufferDataSize(const CRTTIObject*) const { return 0; }
