// Packed replicated state of reflected objects: per class one segment of
// mixed-radix groups (ranged values) and raw bytes (everything else).
#include "CompressedUnits.h"

#include "enginecore/net/BitStream.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIObject.h"

#include "vfsys/Log.h"

#include <cstring>

using repl_detail::SUnit;
using repl_detail::VALUE_AREA;

namespace {

/// Largest packed state GetBufferReplicatedDataSize can measure.
constexpr int SCRATCH_BYTES = 1024;

ksl::vector<SUnit>& ScratchUnits()
{
    thread_local ksl::vector<SUnit> units(EMem::RTTI);
    return units;
}

} // namespace

int CRTTIObject::ToBufferFieldVec(const ksl::vector<const CRTTIField*>& fields, void* buffer, int length) const
{
    if (fields.empty())
        return 0;
    if (buffer == nullptr || length < 0) {
        LOG_FUNC(Log::ELevel::ERRR, "RTTI", "CRTTIObject::ToBufferFieldVec", "no buffer to pack into\n");
        return -1;
    }
    std::memset(buffer, 0, static_cast<size_t>(length));
    ksl::vector<SUnit>& units = ScratchUnits();
    repl_detail::BuildUnits(fields, units);
    Net::CBitWriter writer(buffer, static_cast<size_t>(length));
    uint8_t area[VALUE_AREA];
    const CRTTIField* current = nullptr;
    uint64_t m = 1;
    uint64_t a = 0;
    uint32_t width = 0;
    for (const SUnit& u : units) {
        if (u.m_Field != current) {
            current = u.m_Field;
            std::memset(area, 0, sizeof(area));
            const int size = current->GetBufferDataSize(this);
            const int used = current->ToBuffer(this, area, VALUE_AREA);
            if (size > VALUE_AREA || (used <= 0 && size > 0)) {
                LOG_FUNC(Log::ELevel::ERRR, "RTTI", "CRTTIObject::ToBufferFieldVec",
                         "field '%s': its value does not fit the %d-byte value area\n", current->GetName(), VALUE_AREA);
                return -1;
            }
            if (u.m_Kind == 0) {
                writer.Write(a, width);
                m = 1;
                a = 0;
                width = 0;
                writer.WriteBytes(area, static_cast<size_t>(used > 0 ? used : 0));
                continue;
            }
        }
        if (u.m_Width > 0) {
            // A new group starts here: flush the one before.
            writer.Write(a, width);
            m = 1;
            a = 0;
            width = u.m_Width;
        }
        a += m * repl_detail::UnitIndex(u, area);
        m *= u.m_Count;
    }
    writer.Write(a, width);
    if (writer.Failed()) {
        LOG_FUNC(Log::ELevel::ERRR, "RTTI", "CRTTIObject::ToBufferFieldVec", "%d bytes cannot hold the packed fields\n",
                 length);
        return -1;
    }
    return static_cast<int>(writer.GetBytesTouched());
}

int CRTTIObject::FromBufferFieldVec(const ksl::vector<const CRTTIField*>& fields, const void* buffer, int length)
{
    if (fields.empty())
        return 0;
    if (buffer == nullptr || length < 0) {
        LOG_FUNC(Log::ELevel::ERRR, "RTTI", "CRTTIObject::FromBufferFieldVec", "no buffer to unpack\n");
        return -1;
    }
    ksl::vector<SUnit>& units = ScratchUnits();
    repl_detail::BuildUnits(fields, units);
    Net::CBitReader reader(buffer, static_cast<size_t>(length));
    uint8_t area[VALUE_AREA];
    uint64_t c = 0;
    for (uint32_t i = 0; i < units.size(); ++i) {
        const SUnit& first = units[i];
        CRTTIField const* field = first.m_Field;
        std::memset(area, 0, sizeof(area));
        if (first.m_Kind == 0) {
            // Offer what is left; the field says how much its value used.
            const size_t n = reader.PeekBytes(area, VALUE_AREA);
            const int used = field->FromBuffer(this, area, static_cast<int>(n));
            if (used <= 0 && field->GetBufferDataSize(this) > 0) {
                LOG_FUNC(Log::ELevel::ERRR, "RTTI", "CRTTIObject::FromBufferFieldVec",
                         "field '%s': the buffer ends inside its value\n", field->GetName());
                return -1;
            }
            reader.Skip(static_cast<size_t>(used > 0 ? used : 0) * 8);
            c = 0;
            continue;
        }
        // The field's units are consecutive; fill its area, then hand it over.
        field->ToBuffer(this, area, VALUE_AREA);
        uint32_t j = i;
        for (; j < units.size() && units[j].m_Field == field; ++j) {
            const SUnit& u = units[j];
            if (u.m_Width > 0)
                c = reader.Read(u.m_Width);
            const uint64_t index = c % u.m_Count;
            c /= u.m_Count;
            repl_detail::UnitValue(u, index, area);
        }
        i = j - 1;
        if (reader.Failed())
            break;
        field->FromBuffer(this, area, VALUE_AREA);
    }
    if (reader.Failed()) {
        LOG_FUNC(Log::ELevel::ERRR, "RTTI", "CRTTIObject::FromBufferFieldVec", "the %d-byte buffer ends early\n",
                 length);
        return -1;
    }
    return static_cast<int>(reader.GetBytesTouched());
}

int CRTTIObject::GetBufferFieldVecDataSize(const ksl::vector<const CRTTIField*>& fields) const
{
    uint8_t scratch[SCRATCH_BYTES];
    return ToBufferFieldVec(fields, scratch, SCRATCH_BYTES);
}

int CRTTIObject::ToBufferReplicated(void* buffer, int length) const
{
    const CRTTI* cls = GetRTTI();
    int used = 0;
    for (const CRTTI* c = cls; c != nullptr; c = c->GetBaseClass(cls)) {
        const int n = ToBufferFieldVec(c->GetReplicatedFields(), static_cast<uint8_t*>(buffer) + used, length - used);
        if (n < 0)
            return -1;
        used += n;
    }
    return used;
}

int CRTTIObject::FromBufferReplicated(const void* buffer, int length)
{
    const CRTTI* cls = GetRTTI();
    int used = 0;
    for (const CRTTI* c = cls; c != nullptr; c = c->GetBaseClass(cls)) {
        const int n =
            FromBufferFieldVec(c->GetReplicatedFields(), static_cast<const uint8_t*>(buffer) + used, length - used);
        if (n < 0)
            return -1;
        used += n;
    }
    return used;
}

int CRTTIObject::GetBufferReplicatedDataSize() const
{
    const CRTTI* cls = GetRTTI();
    int total = 0;
    for (const CRTTI* c = cls; c != nullptr; c = c->GetBaseClass(cls)) {
        const int n = GetBufferFieldVecDataSize(c->GetReplicatedFields());
        if (n < 0)
            return -1;
        total += n;
    }
    return total;
}
