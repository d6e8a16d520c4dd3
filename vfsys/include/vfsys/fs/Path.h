#pragma once
// fs::path: how the file system stores a name, split into folder and file
// parts. Each part lives in a 32-byte buffer inside
// the value when it is short (file part up to 30 characters, folder part up to
// 29 plus its closing "/"), else in a heap block that the path owns. Stored
// names use "/" separators and, once lower-cased, lower case.
//
// The value holds no pointer into itself, so containers may move it bytewise.
// Not synchronised: the owner of a path guards a shared one.
#include <cstddef>
#include <cstdint>

#include "ksl/string.h"
#include "vfsys/Export.h"

namespace fs {

class VFSYS_API path {
public:
    using ksl_relocatable = void;

    /// Flag bits of the path.
    enum FLAGS : uint32_t {
        FILE_ON_HEAP = 0x1,
        PATH_ON_HEAP = 0x2,
        LOWERCASED = 0x4,
        INSTALLED = 0x8,
    };

    /// Longest text that Set and the text constructor take after
    /// normalisation; longer texts are refused (logged, path left empty).
    static constexpr size_t MAX_TEXT_LEN = 271;

    /// Both parts empty, installed.
    path();
    /// Normalises text and splits it at its last "/" into folder and file.
    /// Both parts end up lower case whatever `lowercase` says.
    path(const char* text, bool lowercase);
    path(const path& other);
    path(path&& other) noexcept;
    path& operator=(const path& other);
    path& operator=(path&& other) noexcept;
    ~path() { Release(); }

    /// Frees the heap parts; both parts become empty.
    void Release();

    /// Replaces both parts. A non-null folder is normalised and stored with a
    /// closing "/" (when non-empty); a non-null file is normalised and stored;
    /// null leaves that part empty. Flags become installed, plus lower-cased
    /// when `lowercase` is set. False (path left empty, error logged) when a
    /// part is longer than MAX_TEXT_LEN after normalisation.
    bool Set(const char* folder, const char* file, bool lowercase);

    bool Empty() const { return EmptyFile() && EmptyPath(); }
    bool EmptyFile() const { return FileName()[0] == '\0'; }
    bool EmptyPath() const { return PathName()[0] == '\0'; }

    const char* FileName() const { return (m_Flags & FILE_ON_HEAP) ? m_File.heap : m_File.buf; }
    const char* PathName() const { return (m_Flags & PATH_ON_HEAP) ? m_Path.heap : m_Path.buf; }

    /// Folder part followed by file part in buf; null (nothing written) when
    /// the combined length + 1 exceeds size.
    char* FullName(char* buf, size_t size) const;
    /// Folder part followed by file part; empty when 260 characters or more.
    void FullName(ksl::string_base<char>& out) const;

    /// The last "." of the file part, or null.
    const char* Ext() const;
    /// Replaces the extension (a missing "." is supplied).
    void ExtReplace(const char* ext);

    /// Both parts equal byte for byte (the flags do not count).
    bool operator==(const path& other) const;
    bool operator!=(const path& other) const { return !(*this == other); }

    bool IsInstalled() const { return (m_Flags & INSTALLED) != 0; }
    void SetInstalled(bool installed);
    uint32_t GetFlags() const { return m_Flags; }

    /// Lower-cases both parts in place once (no new normalisation).
    void Lowercase();

    /// Bytes of the two part buffers left unused (24 for a part on the heap).
    size_t calc_wasted_space() const;
    /// Size of the value plus the heap blocks of its parts.
    size_t calc_occupied_space() const;

private:
    union UPart {
        char buf[32];
        char* heap;
    };

    // Stores text (length n, already normalised) in a part: in place up to
    // inlineMax characters, else on the heap. The folder part gets its
    // closing "/" when it lacks one.
    void StorePart(UPart& part, uint32_t heapFlag, const char* text, size_t n, size_t inlineMax);
    void CopyFrom(const path& other);

    UPart m_File;
    UPart m_Path;
    uint32_t m_Flags;
};

} // namespace fs
