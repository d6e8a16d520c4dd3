// The read-only pack view for tools.
#include "enginecore/resources/ResourceDataPackDll.h"

#include <new>

#include "enginecore/resources/ResourceDataPack.h"

CResourceDataPackDll* CResourceDataPackDll::CreateResourceDataPackDll()
{
    return new (std::nothrow) CResourceDataPackDll();
}

CResourceDataPackDll::~CResourceDataPackDll() { delete m_Pack; }

bool CResourceDataPackDll::Open(const char* path)
{
    delete m_Pack;
    m_Pack = new (std::nothrow) CResourceDataPack();
    return m_Pack != nullptr && m_Pack->OpenPack(path, FRDPOpen::NO_KEEP_OPEN) == 0;
}

bool CResourceDataPackDll::LoadData() { return m_Pack != nullptr && m_Pack->LoadData(false) == 0; }

void CResourceDataPackDll::Release() { delete this; }

int32_t CResourceDataPackDll::GetLogicalResourceCount()
{
    return m_Pack != nullptr ? int32_t(m_Pack->m_Logical.size()) : 0;
}

const RDPLogicalResource* CResourceDataPackDll::LogicalResourceAt(int32_t index)
{
    if (m_Pack == nullptr || index < 0 || size_t(index) >= m_Pack->m_Logical.size())
        return nullptr;
    return &m_Pack->m_Logical[index];
}

int32_t CResourceDataPackDll::LogicalIndex(const RDPLogicalResource* logical) const
{
    if (m_Pack == nullptr || logical == nullptr || m_Pack->m_Logical.empty())
        return -1;
    const RDPLogicalResource* first = m_Pack->m_Logical.data();
    if (logical < first || logical >= first + m_Pack->m_Logical.size())
        return -1;
    return int32_t(logical - first);
}

int32_t CResourceDataPackDll::PartIndex(const RDPResourceEntryHeader* part) const
{
    if (m_Pack == nullptr || part == nullptr)
        return -1;
    for (size_t i = 0; i < m_Pack->m_Parts.size(); ++i)
        if (&m_Pack->m_Parts[i].m_Header == part)
            return int32_t(i);
    return -1;
}

const RDPResourceEntryHeader* CResourceDataPackDll::PartAt(const RDPLogicalResource* logical, int32_t n)
{
    if (LogicalIndex(logical) < 0 || n < 0 || uint32_t(n) >= logical->PartCount())
        return nullptr;
    const uint32_t index = logical->FirstPart() + uint32_t(n);
    return index < m_Pack->m_Parts.size() ? &m_Pack->m_Parts[index].m_Header : nullptr;
}

void* CResourceDataPackDll::GetPartMemory(const RDPResourceEntryHeader* part, uint32_t* size)
{
    const int32_t i = PartIndex(part);
    if (i < 0) {
        if (size != nullptr)
            *size = 0;
        return nullptr;
    }
    return m_Pack->GetResourceMemoryPtr(&m_Pack->m_Parts[i], size);
}

int32_t CResourceDataPackDll::GetPartTypeId(const RDPResourceEntryHeader* part)
{
    const int32_t i = PartIndex(part);
    if (i < 0)
        return -1;
    const int32_t t = m_Pack->TypeIndexOf(m_Pack->m_Parts[i]);
    return t < 0 ? -1 : int32_t(m_Pack->m_Types[t].m_Header.TypeId());
}

const char* CResourceDataPackDll::GetLogicalResourceName(const RDPLogicalResource* logical)
{
    return LogicalIndex(logical) < 0 ? "" : m_Pack->NameAt(logical->m_NameIndex);
}
