#pragma once
// CTag: a 16-bit handle on a process-wide interned name (case is ignored),
// so tags compare and copy as cheaply as integers. Index 0 is "none" and
// holds no reference; every other CTag holds one reference to its index for
// as long as it exists. When the last reference goes the name is dropped
// and its index is reused (last freed, first reused).
//
// Names are lower-cased on entry (only A-Z change). The registry is built
// on first use; interning and every change of the name table run under the
// registry's lock, reference counts are atomic, so tags may be made, copied
// and dropped on any thread.
#include "enginecore/Export.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

class ENGINE_API CTag {
public:
    /// Live names the registry can hold, "none" included.
    /// A tag is one index: moving its bytes moves the reference with it.
    using ksl_relocatable = void;
    static constexpr uint32_t MAX_TAGS = 0x10000;
    static const CTag NONE;

    CTag() = default;
    CTag(const CTag& other);
    /// Takes the index and a reference. An index that names no live entry
    /// gives tag 0 with a WARN (indices come from files and buffers).
    explicit CTag(uint16_t index);
    /// Interns the text (null or empty gives 0). When the registry is full
    /// the result is 0 with an ERRR.
    explicit CTag(const char* text);
    ~CTag();
    CTag& operator=(const CTag& other);

    /// The tag of a registered name without creating one; 0 when unknown.
    static CTag FindTag(const char* text);
    /// Appends the name of every index with references, in index order.
    static void GetAllTagNames(ksl::vector<ksl::string>& names);

    /// "Invalid" beyond the registry, "none" for 0, "Unreferenced" for an
    /// index without references, else the lower-case name.
    ksl::string ToString() const;
    /// The same text; a pointer that stays valid while the tag lives.
    const char* c_str() const;
    uint16_t GetIndex() const { return m_Index; }
    bool IsValid() const { return m_Index != 0; }

    bool operator<(const CTag& other) const { return m_Index < other.m_Index; }
    bool operator==(const CTag& other) const { return m_Index == other.m_Index; }
    bool operator!=(const CTag& other) const { return m_Index != other.m_Index; }

    /// The text form of any index (ToString of a tag holding it).
    static ksl::string IndexToString(uint16_t index);

private:
    uint16_t m_Index = 0;
};

/// The reference count of an index (0 for 0 and for indices beyond the
/// registry); for tests and tools.
ENGINE_API int32_t GetTagReferenceCount(uint16_t index);
