#pragma once
// Whole-file helpers over fs::open: one-call reads and writes (bytes, narrow
// or wide text), copies and renames of files and folders, backup rotation,
// and the sampled checksum used for data-file checks. None of them is atomic with respect to other threads.
//
// Every read and write is checked: a short read or write is a failure, and
// the copies and the backup rotation remove or replace an original only after
// its copy was written whole (a full disk never loses the file).
#include <cstdint>

#include "ksl/string.h"
#include "vfsys/Export.h"

namespace fs {

/// The whole file in a buffer from malloc (the caller frees it; a file of
/// length 0 gives a valid buffer of size 0). Null and size 0 when the file
/// cannot be opened or read whole.
VFSYS_API void* read(const char* name, uint64_t* size);
/// The whole file into the caller's buffer of capacity bytes. False when it
/// cannot be opened or read, or (logged, nothing read) when it is longer than
/// the capacity; size receives the file's length whenever it is known.
VFSYS_API bool read(void* buffer, uint64_t capacity, const char* name, uint64_t* size);

/// False when the file cannot be opened or read; an empty file leaves the
/// string as it was. On a failed read the string is not changed.
VFSYS_API bool load_text_file(ksl::string_base<char>& text, const char* name);
/// Writes the characters (no terminator); false when not all were written.
VFSYS_API bool save_text_file(const ksl::string_base<char>& text, const char* name);
/// Writes to "<folder>/<name>_YYYYMMDD_hhmmss.<extension>" (local time).
VFSYS_API bool save_text_file(const ksl::string_base<char>& text, const char* name, const char* extension,
                              const char* folder);
/// The whole file in a buffer from malloc (the caller frees it); false (and a
/// null buffer, size 0) when it cannot be opened, had or read.
VFSYS_API bool load_binary_file(void** buffer, uint64_t* size, const char* name);
VFSYS_API bool save_binary_file(const void* data, uint64_t size, const char* name);
/// The file as wide text from malloc (terminated; the caller frees it), or
/// null. A file starting with FF FE is UTF-16; any other is converted from
/// the ANSI code page; an empty file and a file of one byte give "".
VFSYS_API char16_t* load_wide_string(const char* name);
/// Writes FF FE and the UTF-16 units (no terminator).
VFSYS_API bool save_wide_string(const char16_t* text, const char* name);

/// Copies through one buffer of chunk bytes (0: 32,768). False (logged) when
/// either file does not open, when a read or write falls short or the target
/// does not end up with the source's length (the source is never touched;
/// the partial target stays for inspection), or when both names are one file.
VFSYS_API bool copy(const char* from, const char* to, uint32_t chunk);
/// Copies, then removes the source once the copy is complete.
VFSYS_API bool rename(const char* from, const char* to, uint32_t chunk);
/// Copies every file below the folder that matches the pattern.
VFSYS_API bool copy_dir(const char* fromFolder, const char* toFolder, const char* pattern, uint32_t chunk);
/// Moves the file to "<name>.bak" after rotating older backups to ".ba1",
/// ".ba2", ".ba3". Stops at the first step that fails, leaving the file in
/// place; true when the file was moved.
VFSYS_API bool create_backup_copy(const char* name);

/// In and out record of the sampled checksum.
struct CrcCalcArgs {
    const char* m_Name = nullptr;
    /// Bytes read per sample: 0 means 65,536; at most 65,536. Written back.
    uint32_t m_SampleSize = 0;
    /// Distance between samples: raised to the sample size. Written back.
    uint32_t m_Stride = 0;
    /// Also sum the zip central directory found through the offset stored six
    /// bytes before the end.
    bool m_ArchiveTail = false;
    /// Out: the Adler-32 value.
    uint32_t m_Result = 0;
    /// Out: the file's length.
    uint64_t m_Length = 0;
};
/// Opens the native file directly (not through the sources) and computes
/// the sampled Adler-32. False for a null name, a sample size above 65,536
/// or a file that cannot be opened.
VFSYS_API bool calc_file_crc(CrcCalcArgs& args);

} // namespace fs
