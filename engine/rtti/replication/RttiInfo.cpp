// Replication descriptions: bit and byte forms of a class's replicated fields.
#include "enginecore/rtti/replication/RttiInfo.h"

#include "enginecore/net/BitStream.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIField.h"
#include "enginecore/rtti/RTTIFieldCompressed.h"
#include "enginecore/rtti/RTTIObject.h"
#include "enginecore/rtti/RTTITypes.h"

#include "vfsys/Log.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace Net {
namespace Repl {

namespace {

/// Bytes of the value area a raw field's byte form is handed in.
constexpr int VALUE_AREA = 64;

/// Plain values that may be copied as bytes. Text, containers and pointers
/// own heap memory: their bytes must never cross the network.
bool IsPlainValue(ERTTIType::TYPE type)
{
    switch (type) {
    case ERTTIType::CHAR:
    case ERTTIType::UCHAR:
    case ERTTIType::SHORT:
    case ERTTIType::USHORT:
    case ERTTIType::INT:
    case ERTTIType::UINT:
    case ERTTIType::INT64:
    case ERTTIType::UINT64:
    case ERTTIType::FLOAT:
    case ERTTIType::DOUBLE:
    case ERTTIType::VEC2:
    case ERTTIType::VEC3:
    case ERTTIType::VEC4:
    case ERTTIType::QUAT:
    case ERTTIType::MTX34:
    case ERTTIType::MTX44:
    case ERTTIType::ENUM:
    case ERTTIType::FLAGS: return true;
    default: return false;
    }
}

template <class T>
uint32_t RangeBits(const CCompressionInfo* info)
{
    if constexpr (std::is_same_v<T, bool>) {
        return 1;
    }
    else {
        const SCompressionRange<T>* r = info->GetRange<T>();
        if (r == nullptr || !(r->m_Min < r->m_Max))
            return 0;
        using U = std::make_unsigned_t<T>;
        return BitLength64(static_cast<U>(static_cast<U>(r->m_Max) - static_cast<U>(r->m_Min)));
    }
}

template <class T>
void WriteRange(CBitWriter& w, const CCompressionInfo* info, const uint8_t* area)
{
    if constexpr (std::is_same_v<T, bool>) {
        w.Write(area[0] != 0 ? 1u : 0u, 1);
    }
    else {
        const uint32_t bits = RangeBits<T>(info);
        if (bits == 0)
            return;
        const SCompressionRange<T>* r = info->GetRange<T>();
        T v{};
        std::memcpy(&v, area, sizeof(T));
        v = v < r->m_Min ? r->m_Min : (r->m_Max < v ? r->m_Max : v);
        using U = std::make_unsigned_t<T>;
        w.Write(static_cast<U>(static_cast<U>(v) - static_cast<U>(r->m_Min)), bits);
    }
}

template <class T>
void ReadRange(CBitReader& rd, const CCompressionInfo* info, uint8_t* area)
{
    if constexpr (std::is_same_v<T, bool>) {
        area[0] = rd.Read(1) != 0 ? 1 : 0;
    }
    else {
        const SCompressionRange<T>* r = info->GetRange<T>();
        const uint32_t bits = RangeBits<T>(info);
        if (r == nullptr)
            return;
        using U = std::make_unsigned_t<T>;
        const U d = static_cast<U>(rd.Read(bits));
        const U span = static_cast<U>(static_cast<U>(r->m_Max) - static_cast<U>(r->m_Min));
        // Bits a peer filled beyond the range read as the maximum.
        const T v = d > span ? r->m_Max : static_cast<T>(static_cast<U>(static_cast<U>(r->m_Min) + d));
        std::memcpy(area, &v, sizeof(T));
    }
}

const SCompressionComponent* FloatComponents(const CCompressionInfo* info, int kind)
{
    if (kind == ECompressedFieldType::FLOAT_RANGE)
        return reinterpret_cast<const SCompressionComponent*>(info->GetRange<float>());
    return info->GetComponents(kind == ECompressedFieldType::VEC3_COMPONENTS ? 3 : 4);
}

uint32_t FloatBits(const SCompressionComponent& c)
{
    if (!(c.m_Min < c.m_Max) || c.m_Count <= 1)
        return 0;
    return BitLength32(static_cast<uint32_t>(c.m_Count - 1));
}

uint32_t FloatUnits(int kind) { return kind == 10 ? 1u : (kind == 11 ? 3u : 4u); }

/// Bits a field takes in the bit form.
uint32_t FieldBits(const CRTTIField* f)
{
    const int kind = f->GetCompressedFieldType();
    const CCompressionInfo* info = f->GetCompressionInfo();
    if (kind == 0) {
        const int size = f->GetBufferDataSize(nullptr);
        return size > 0 ? static_cast<uint32_t>(size) * 8u : 0u;
    }
    if (info == nullptr)
        return 0;
    switch (kind) {
    case 1: return RangeBits<int64_t>(info);
    case 2: return RangeBits<uint64_t>(info);
    case 3: return RangeBits<int32_t>(info);
    case 4: return RangeBits<uint32_t>(info);
    case 5: return RangeBits<int16_t>(info);
    case 6: return RangeBits<uint16_t>(info);
    case 7: return RangeBits<int8_t>(info);
    case 8: return RangeBits<uint8_t>(info);
    case 9: return 1;
    case 10:
    case 11:
    case 12: {
        const SCompressionComponent* c = FloatComponents(info, kind);
        uint32_t bits = 0;
        for (uint32_t i = 0; c != nullptr && i < FloatUnits(kind); ++i)
            bits += FloatBits(c[i]);
        return bits;
    }
    default: return 0;
    }
}

bool PackField(CBitWriter& w, const CRTTIField* f, const CRTTIObject* object)
{
    const int kind = f->GetCompressedFieldType();
    const CCompressionInfo* info = f->GetCompressionInfo();
    if (kind > 12 || (kind != 0 && info == nullptr))
        return true;
    uint8_t area[VALUE_AREA] = {};
    const int size = f->GetBufferDataSize(object);
    const int used = f->ToBuffer(object, area, VALUE_AREA);
    if (size > VALUE_AREA || (used <= 0 && size > 0)) {
        LOG_FUNC(Log::ELevel::ERRR, "RTTI", "Net::Repl::CRttiInfo::Write",
                 "field '%s': its value does not fit the %d-byte value area\n", f->GetName(), VALUE_AREA);
        return false;
    }
    switch (kind) {
    case 0: w.WriteBytes(area, static_cast<size_t>(used)); break;
    case 1: WriteRange<int64_t>(w, info, area); break;
    case 2: WriteRange<uint64_t>(w, info, area); break;
    case 3: WriteRange<int32_t>(w, info, area); break;
    case 4: WriteRange<uint32_t>(w, info, area); break;
    case 5: WriteRange<int16_t>(w, info, area); break;
    case 6: WriteRange<uint16_t>(w, info, area); break;
    case 7: WriteRange<int8_t>(w, info, area); break;
    case 8: WriteRange<uint8_t>(w, info, area); break;
    case 9: WriteRange<bool>(w, info, area); break;
    default: {
        const SCompressionComponent* c = FloatComponents(info, kind);
        for (uint32_t i = 0; c != nullptr && i < FloatUnits(kind); ++i) {
            const uint32_t bits = FloatBits(c[i]);
            if (bits == 0)
                continue;
            float x = 0.0f;
            std::memcpy(&x, area + 4 * i, sizeof(float));
            if (!(x >= c[i].m_Min))
                x = c[i].m_Min;
            else if (x > c[i].m_Max)
                x = c[i].m_Max;
            const float q = (x - c[i].m_Min) / (c[i].m_Max - c[i].m_Min) * static_cast<float>(c[i].m_Count - 1) + 0.5f;
            w.Write(static_cast<uint32_t>(q), bits);
        }
        break;
    }
    }
    return !w.Failed();
}

bool UnpackField(CBitReader& rd, const CRTTIField* f, CRTTIObject* object)
{
    const int kind = f->GetCompressedFieldType();
    const CCompressionInfo* info = f->GetCompressionInfo();
    if (kind > 12 || (kind != 0 && info == nullptr))
        return true;
    uint8_t area[VALUE_AREA] = {};
    int size = f->GetBufferDataSize(nullptr);
    if (kind == 0) {
        if (size > VALUE_AREA || size < 0)
            return false;
        for (int i = 0; i < size; ++i)
            area[i] = static_cast<uint8_t>(rd.Read(8));
    }
    else {
        f->ToBuffer(object, area, VALUE_AREA);
        size = VALUE_AREA;
        switch (kind) {
        case 1: ReadRange<int64_t>(rd, info, area); break;
        case 2: ReadRange<uint64_t>(rd, info, area); break;
        case 3: ReadRange<int32_t>(rd, info, area); break;
        case 4: ReadRange<uint32_t>(rd, info, area); break;
        case 5: ReadRange<int16_t>(rd, info, area); break;
        case 6: ReadRange<uint16_t>(rd, info, area); break;
        case 7: ReadRange<int8_t>(rd, info, area); break;
        case 8: ReadRange<uint8_t>(rd, info, area); break;
        case 9: ReadRange<bool>(rd, info, area); break;
        default: {
            const SCompressionComponent* c = FloatComponents(info, kind);
            for (uint32_t i = 0; c != nullptr && i < FloatUnits(kind); ++i) {
                const uint32_t bits = FloatBits(c[i]);
                float value = c[i].m_Min;
                if (bits > 0) {
                    uint32_t q = static_cast<uint32_t>(rd.Read(bits));
                    const uint32_t top = static_cast<uint32_t>(c[i].m_Count - 1);
                    q = q > top ? top : q;
                    value = (c[i].m_Max - c[i].m_Min) * static_cast<float>(q) / static_cast<float>(top) + c[i].m_Min;
                }
                std::memcpy(area + 4 * i, &value, sizeof(float));
            }
            break;
        }
        }
    }
    if (rd.Failed())
        return false;
    if (size > 0 && f->FromBuffer(object, area, size) <= 0) {
        LOG_FUNC(Log::ELevel::ERRR, "RTTI", "Net::Repl::CRttiInfo::Read", "field '%s' refused its received value\n",
                 f->GetName());
        return false;
    }
    return true;
}

} // namespace

CRttiInfo::CRttiInfo(CRTTI* owner) : m_Owner(owner), m_CopyRanges(EMem::RTTI), m_OtherFields(EMem::RTTI) {}

CRttiInfo::~CRttiInfo() = default;

int CRttiInfo::GetClassId() const { return m_Owner != nullptr ? m_Owner->GetClassID() : -1; }

const char* CRttiInfo::GetClassName() const { return m_Owner != nullptr ? m_Owner->GetClassNameA() : ""; }

void CRttiInfo::LinkToBase()
{
    m_Base = nullptr;
    for (const CRTTI* c = m_Owner->GetBaseClass(m_Owner); c != nullptr; c = c->GetBaseClass(m_Owner))
        if (c->GetNetInfo() != nullptr) {
            m_Base = c->GetNetInfo();
            break;
        }
    BuildCopyRanges();
}

void CRttiInfo::BuildCopyRanges()
{
    m_CopyRanges.clear();
    m_OtherFields.clear();
    for (const CRTTIField* f : m_Owner->GetReplicatedFields()) {
        uint32_t offset = 0;
        uint32_t size = 0;
        if (IsPlainValue(f->GetType()) && f->GetDataRange(offset, size) && size > 0)
            m_CopyRanges.push_back(SCopyRange{offset, size, f, f});
        else
            m_OtherFields.push_back(f);
    }
    MergeCopyRanges(m_CopyRanges);
}

void CRttiInfo::MergeCopyRanges(ksl::vector<SCopyRange>& ranges)
{
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const SCopyRange& a, const SCopyRange& b) { return a.m_Offset < b.m_Offset; });
    uint32_t kept = 0;
    for (uint32_t i = 0; i < ranges.size(); ++i) {
        if (kept > 0 && ranges[i].m_Offset == ranges[kept - 1].m_Offset + ranges[kept - 1].m_Size) {
            ranges[kept - 1].m_Size += ranges[i].m_Size;
            ranges[kept - 1].m_Last = ranges[i].m_Last;
        }
        else {
            ranges[kept++] = ranges[i];
        }
    }
    ranges.resize(kept);
}

int CRttiInfo::ComputeBitSize() const
{
    uint64_t bits = 0;
    for (const CRTTI* c = m_Owner; c != nullptr; c = c->GetBaseClass(m_Owner))
        for (const CRTTIField* f : c->GetReplicatedFields())
            bits += FieldBits(f);
    return static_cast<int>((bits + 7) / 8);
}

int CRttiInfo::ComputeByteSize() const
{
    uint64_t bytes = 0;
    for (const CRttiInfo* d = this; d != nullptr; d = d->m_Base) {
        for (const SCopyRange& r : d->m_CopyRanges)
            bytes += r.m_Size;
        for (const CRTTIField* f : d->m_OtherFields) {
            const int size = f->GetBufferDataSize(nullptr);
            bytes += size > 0 ? static_cast<uint32_t>(size) : 0u;
        }
    }
    return static_cast<int>(bytes > 0x7FFFFFFF ? 0x7FFFFFFF : bytes);
}

void CRttiInfo::Initialize(IObject* instance)
{
    m_BitSize = ComputeBitSize();
    m_ByteSize = ComputeByteSize();
    if (m_BitSize > MAX_REPLICATED_BYTES || m_ByteSize > MAX_REPLICATED_BYTES) {
        LOG_FUNC(Log::ELevel::ERRR, "RTTI", "Net::Repl::CRttiInfo::Initialize",
                 "class '%s': its replicated fields need more than %d bytes; it is not replicated\n", GetClassName(),
                 MAX_REPLICATED_BYTES);
        m_BitSize = 0;
        m_ByteSize = 0;
        m_State = CREATED;
        return;
    }
    m_State = SIZED;
    const CRTTIObject* object = dynamic_cast<const CRTTIObject*>(instance);
    if (object == nullptr)
        return;
    if (m_BitSize != 0)
        WriteObject(object, m_BitDefault, true);
    if (m_ByteSize != 0)
        WriteObject(object, m_ByteDefault, false);
    m_State = DEFAULTS_BUILT;
}

int CRttiInfo::Write(CObject* record, RefCntBuffer& buffer, bool bitForm) const
{
    return WriteObject(record != nullptr ? record->GetRTTIObject() : nullptr, buffer, bitForm);
}

int CRttiInfo::Read(CObject* record, const RefCntBuffer& buffer, bool bitForm) const
{
    return ReadObject(record != nullptr ? record->GetRTTIObject() : nullptr, buffer, bitForm);
}

int CRttiInfo::WriteObject(const CRTTIObject* object, RefCntBuffer& buffer, bool bitForm) const
{
    const int size = GetDataSize(bitForm);
    if (object == nullptr || m_State == CREATED || !object->FromClass(m_Owner)) {
        LOG_FUNC(Log::ELevel::ERRR, "RTTI", "Net::Repl::CRttiInfo::Write", "class '%s': no object of the class\n",
                 GetClassName());
        return 0;
    }
    if (!buffer.Resize(static_cast<uint32_t>(size)))
        return 0;
    if (size == 0)
        return 0;
    std::memset(buffer.GetData(), 0, static_cast<size_t>(size));
    const bool ok = bitForm ? WriteBits(object, buffer.GetData(), static_cast<uint32_t>(size))
                            : WriteBytes(object, buffer.GetData(), static_cast<uint32_t>(size));
    return ok ? size : 0;
}

int CRttiInfo::ReadObject(CRTTIObject* object, const RefCntBuffer& buffer, bool bitForm) const
{
    const int size = GetDataSize(bitForm);
    if (object == nullptr || m_State == CREATED || !object->FromClass(m_Owner))
        return 0;
    if (size == 0 || buffer.GetLength() != static_cast<uint32_t>(size))
        return 0;
    const bool ok = bitForm ? ReadBits(object, buffer.GetData(), static_cast<uint32_t>(size))
                            : ReadBytes(object, buffer.GetData(), static_cast<uint32_t>(size));
    return ok ? size : 0;
}

bool CRttiInfo::WriteBits(const CRTTIObject* object, uint8_t* data, uint32_t size) const
{
    CBitWriter w(data, size);
    for (const CRTTI* c = m_Owner; c != nullptr; c = c->GetBaseClass(m_Owner))
        for (const CRTTIField* f : c->GetReplicatedFields())
            if (!PackField(w, f, object)) {
                LOG_FUNC(Log::ELevel::ERRR, "RTTI", "Net::Repl::CRttiInfo::Write",
                         "class '%s': field '%s' does not fit the packed form\n", GetClassName(), f->GetName());
                return false;
            }
    return true;
}

bool CRttiInfo::ReadBits(CRTTIObject* object, const uint8_t* data, uint32_t size) const
{
    CBitReader rd(data, size);
    for (const CRTTI* c = m_Owner; c != nullptr; c = c->GetBaseClass(m_Owner))
        for (const CRTTIField* f : c->GetReplicatedFields())
            if (!UnpackField(rd, f, object))
                return false;
    return true;
}

bool CRttiInfo::WriteBytes(const CRTTIObject* object, uint8_t* data, uint32_t size) const
{
    const char* base = reinterpret_cast<const char*>(object);
    uint32_t at = 0;
    for (const CRttiInfo* d = this; d != nullptr; d = d->m_Base) {
        for (const SCopyRange& r : d->m_CopyRanges) {
            if (r.m_Size > size - at)
                return false;
            std::memcpy(data + at, base + r.m_Offset, r.m_Size);
            at += r.m_Size;
        }
        for (const CRTTIField* f : d->m_OtherFields) {
            const int expected = f->GetBufferDataSize(nullptr);
            if (expected <= 0)
                continue;
            const int used = f->ToBuffer(object, data + at, static_cast<int>(size - at));
            if (used != expected) {
                LOG_FUNC(Log::ELevel::ERRR, "RTTI", "Net::Repl::CRttiInfo::Write",
                         "class '%s': field '%s' wrote %d bytes where %d were expected\n", GetClassName(), f->GetName(),
                         used, expected);
                return false;
            }
            at += static_cast<uint32_t>(used);
        }
    }
    return true;
}

bool CRttiInfo::ReadBytes(CRTTIObject* object, const uint8_t* data, uint32_t size) const
{
    char* base = reinterpret_cast<char*>(object);
    uint32_t at = 0;
    for (const CRttiInfo* d = this; d != nullptr; d = d->m_Base) {
        for (const SCopyRange& r : d->m_CopyRanges) {
            if (r.m_Size > size - at)
                return false;
            std::memcpy(base + r.m_Offset, data + at, r.m_Size);
            at += r.m_Size;
        }
        for (const CRTTIField* f : d->m_OtherFields) {
            const int expected = f->GetBufferDataSize(nullptr);
            if (expected <= 0)
                continue;
            const int used = f->FromBuffer(object, data + at, static_cast<int>(size - at));
            if (used != expected) {
                LOG_FUNC(Log::ELevel::ERRR, "RTTI", "Net::Repl::CRttiInfo::Read",
                         "class '%s': field '%s' took %d bytes where %d were expected\n", GetClassName(), f->GetName(),
                         used, expected);
                return false;
            }
            at += static_cast<uint32_t>(used);
        }
    }
    return true;
}

namespace {
CRttiInfo* HookCreate(CRTTI* cls) { return new CRttiInfo(cls); }
void HookInitialize(CRttiInfo* info, IObject* instance) { info->Initialize(instance); }
void HookLink(CRttiInfo* info, const CRTTI*) { info->LinkToBase(); }
void HookDestroy(CRttiInfo* info) { delete info; }
} // namespace

void InstallRttiInfoHooks()
{
    SRTTINetInfoHooks hooks;
    hooks.m_Create = &HookCreate;
    hooks.m_Initialize = &HookInitialize;
    hooks.m_LinkToAncestor = &HookLink;
    hooks.m_Destroy = &HookDestroy;
    CRTTI::SetNetInfoHooks(hooks);
}

} // namespace Repl
} // namespace Net
