#pragma once
// Writing ordinary zip files: a writer is created on a name of the file
// system (created or truncated, then written natively), entries are added
// from memory (deflated), and closing writes the central directory; the zip
// is complete only then. After a failed step a writer writes nothing more
// and every further call reports false.
//
// Writers are used by one thread each.
#include <cstdint>

#include "ksl/string.h"
#include "vfsys/Export.h"

namespace MiniZ {

/// One open zip writer.
struct SZipWriter;

/// Null when the file cannot be created or the writer cannot start.
VFSYS_API SZipWriter* ZipCreate(const char* path);
/// False without a writer, an entry name, data, or with size 0, and after
/// an earlier failure.
VFSYS_API bool ZipAddData(SZipWriter* writer, const char* name, const void* data, uint32_t size);
/// Writes the central directory and frees the writer; true when the zip was
/// completed without a failure. Nothing for null.
VFSYS_API bool ZipClose(SZipWriter* writer);

/// Owns at most one writer; closing happens in Create and the destructor.
class VFSYS_API Archive {
public:
    Archive() = default;
    explicit Archive(const char* path) : m_Writer(ZipCreate(path)) {}
    ~Archive() { ZipClose(m_Writer); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    /// Takes the other's writer (closing its own first).
    Archive(Archive&& other) noexcept : m_Writer(other.m_Writer) { other.m_Writer = nullptr; }
    Archive& operator=(Archive&& other) noexcept;

    /// Finishes the present writer, then starts one on the path.
    bool Create(const char* path);
    bool AddData(const char* name, const void* data, uint32_t size) { return ZipAddData(m_Writer, name, data, size); }
    bool AddData(const char* name, const ksl::string_base<char>& text);
    /// Finishes the present writer now; true when the zip was completed.
    bool Close();
    bool IsOpen() const { return m_Writer != nullptr; }

private:
    SZipWriter* m_Writer = nullptr;
};

} // namespace MiniZ
