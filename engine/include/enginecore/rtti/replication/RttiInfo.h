#pragma once
// Replication descriptions of classes.
//
// Every replicated class gets one (through the class description's net-info
// hooks, installed by InstallRttiInfoHooks). It packs an object's replicated
// fields in the bit form (each field in the fewest bits its range allows) or
// the byte form (fixed-place plain values copied as merged byte ranges, the
// rest in their own byte forms), and keeps both forms of a fresh object.
#include "enginecore/Export.h"
#include "enginecore/net/RefCntBuffer.h"

#include "ksl/vector.h"

#include <cstdint>

class CRTTI;
class CRTTIField;
class CRTTIObject;
class IObject;

namespace Net {
namespace Repl {

/// The replication layer's record of one networked object; until that layer
/// exists, only what descriptions need of it.
class CObject {
public:
    virtual ~CObject() = default;
    /// The reflected object the record replicates; null when there is none.
    virtual CRTTIObject* GetRTTIObject() const = 0;
};

/// What network replication needs of a class.
class IRtti {
public:
    virtual ~IRtti() = default;
    virtual int GetClassId() const = 0;
    virtual const char* GetClassName() const = 0;
    virtual int Write(CObject* record, RefCntBuffer& buffer, bool bitForm) const = 0;
    virtual int Read(CObject* record, const RefCntBuffer& buffer, bool bitForm) const = 0;
    virtual int GetDataSize(bool bitForm) const = 0;
    virtual const RefCntBuffer& GetDefaultData(bool bitForm) const = 0;
};

class ENGINE_API CRttiInfo : public IRtti {
public:
    struct SCopyRange {
        uint32_t m_Offset;
        uint32_t m_Size;
        const CRTTIField* m_First;
        const CRTTIField* m_Last;
    };
    enum EState : int32_t {
        CREATED = 0,
        SIZED = 1,
        DEFAULTS_BUILT = 2
    };

    explicit CRttiInfo(CRTTI* owner);
    ~CRttiInfo() override;
    CRttiInfo(const CRttiInfo&) = delete;
    CRttiInfo& operator=(const CRttiInfo&) = delete;

    int GetClassId() const override;
    const char* GetClassName() const override;
    /// Bytes written; 0 (logged) without an object or when a value does not fit.
    int Write(CObject* record, RefCntBuffer& buffer, bool bitForm) const override;
    /// Bytes read; 0 for a buffer of another length than the form, or whose
    /// contents do not fit the fields (logged).
    int Read(CObject* record, const RefCntBuffer& buffer, bool bitForm) const override;
    int GetDataSize(bool bitForm) const override { return bitForm ? m_BitSize : m_ByteSize; }
    const RefCntBuffer& GetDefaultData(bool bitForm) const override { return bitForm ? m_BitDefault : m_ByteDefault; }

    int WriteObject(const CRTTIObject* object, RefCntBuffer& buffer, bool bitForm) const;
    int ReadObject(CRTTIObject* object, const RefCntBuffer& buffer, bool bitForm) const;

    /// Links to the nearest ancestor's description, then builds the copy ranges.
    void LinkToBase();
    void BuildCopyRanges();
    int ComputeBitSize() const;
    int ComputeByteSize() const;
    /// Stores the sizes and, given an instance, its packed default data.
    void Initialize(IObject* instance);

    int32_t GetState() const { return m_State; }
    const CRttiInfo* GetBase() const { return m_Base; }
    const CRTTI* GetOwner() const { return m_Owner; }
    const ksl::vector<SCopyRange>& GetCopyRanges() const { return m_CopyRanges; }
    const ksl::vector<const CRTTIField*>& GetOtherFields() const { return m_OtherFields; }

    /// Merges ranges that touch (sorted by offset first).
    static void MergeCopyRanges(ksl::vector<SCopyRange>& ranges);

private:
    bool WriteBits(const CRTTIObject* object, uint8_t* data, uint32_t size) const;
    bool ReadBits(CRTTIObject* object, const uint8_t* data, uint32_t size) const;
    bool WriteBytes(const CRTTIObject* object, uint8_t* data, uint32_t size) const;
    bool ReadBytes(CRTTIObject* object, const uint8_t* data, uint32_t size) const;

    int32_t m_State = CREATED;
    const CRttiInfo* m_Base = nullptr;
    CRTTI* m_Owner;
    int m_BitSize = 0;
    int m_ByteSize = 0;
    RefCntBuffer m_BitDefault;
    RefCntBuffer m_ByteDefault;
    ksl::vector<SCopyRange> m_CopyRanges;
    ksl::vector<const CRTTIField*> m_OtherFields;
};

/// Gives class descriptions their replication descriptions from now on.
ENGINE_API void InstallRttiInfoHooks();

/// The largest packed state a class may need.
constexpr int MAX_REPLICATED_BYTES = 1024;

} // namespace Repl
} // namespace Net
