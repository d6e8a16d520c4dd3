#pragma once
// fs::ifile: the file interface all modules read and write through.
// fs::file implements it over an SFsFile handle from the mounted sources.
// Memory, compressed, cached and chunked files derive from fs::ifile too.
//
// Besides its virtual calls, fs::ifile has typed helpers and stream
// operators with this layout (little-endian, packed, unterminated):
//   bool                  1 byte, 1 or 0 (any non-zero byte reads as true)
//   32-bit int/uint/float 4 bytes
//   narrow string         u16 length, then the characters
//   wide string           u16 count, then 2 bytes (UTF-16 LE) per character
//   vector of strings     u32 count, then each string
// A string of more than 65,535 characters cannot be stored: writing one is
// refused and nothing is written. Reads never trust a stored length: they
// never write past the caller's buffer, never allocate more than the file
// can still hold, and stop at a short read. Every such failure is logged and
// raises the file's stream error (stream_error()), which stays raised until
// clear_stream_error().
//
// A file is used by one thread at a time.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "ksl/string.h"
#include "ksl/vector.h"
#include "vfsys/Export.h"
#include "vfsys/fs/FsTypes.h"

struct SFsFile;

namespace fs {

class VFSYS_API ifile {
public:
    /// Longest string the stream format holds.
    static constexpr uint32_t MAX_STREAM_STRING = 0xFFFF;

    ifile() = default;
    virtual ~ifile();

    virtual bool open(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags) = 0;
    virtual void close() = 0;
    /// Length in bytes; INVALID_SIZE when not available.
    virtual uint64_t length() = 0;
    virtual uint64_t tell() = 0;
    virtual bool seek(int64_t offset, EFSSeek::TYPE origin) = 0;
    /// Bytes read; INVALID_SIZE on failure.
    virtual uint64_t read(void* buffer, uint64_t size) = 0;
    /// Bytes written; INVALID_SIZE on failure.
    virtual uint64_t write(const void* buffer, uint64_t size) = 0;
    /// True when the position equals the length.
    virtual bool eof();
    virtual void set_eof() = 0;
    /// The file's name, or null.
    virtual const char* name() = 0;

    // ---- typed values ----
    bool put_bool(bool value);
    bool put_int(int32_t value);
    bool put_uint(uint32_t value);
    bool put_float(float value);
    /// A short read gives 0 (false) and raises the stream error.
    bool get_bool();
    int32_t get_int();
    uint32_t get_uint();
    float get_float();

    /// Formats and writes the text without terminator; returns its length
    /// (0 on a format error or a short write, which raise the stream error).
    uint64_t printf(const char* format, ...) __attribute__((format(__printf__, 2, 3)));
    uint64_t vprintf(const char* format, va_list args);
    /// Writes the text as it stands: a string is never taken as a format.
    uint64_t printf(const ksl::string_base<char>& text);

    // ---- stream format: writing ----
    ifile& operator<<(const char* text);
    ifile& operator<<(char* text) { return *this << static_cast<const char*>(text); }
    ifile& operator<<(const char16_t* text);
    ifile& operator<<(char16_t* text) { return *this << static_cast<const char16_t*>(text); }
    ifile& operator<<(const ksl::string_base<char>& text);
    ifile& operator<<(const ksl::tstring_base<char>& text);
    ifile& operator<<(const ksl::string_base<char16_t>& text);
    ifile& operator<<(const ksl::tstring_base<char16_t>& text);
    ifile& operator<<(bool value);
    ifile& operator<<(const ksl::vector<ksl::string_base<char>>& strings);
    /// Any other type would silently become a bool; refuse it at compile time.
    template <class T>
    ifile& operator<<(T) = delete;

    // ---- stream format: reading ----
    /// Frees the old text (delete[]) and reads a new one (new[]); an empty
    /// string gives null.
    ifile& operator>>(char*& text);
    ifile& operator>>(const char*& text);
    ifile& operator>>(char16_t*& text);
    /// Into a caller's array; a text that does not fit is skipped, the array
    /// left empty and the stream error raised.
    template <size_t N>
    ifile& operator>>(char (&buffer)[N])
    {
        read_string(buffer, N);
        return *this;
    }
    template <size_t N>
    ifile& operator>>(char16_t (&buffer)[N])
    {
        read_wstring(buffer, N);
        return *this;
    }
    ifile& operator>>(ksl::string_base<char>& text);
    ifile& operator>>(ksl::tstring_base<char>& text);
    ifile& operator>>(ksl::string_base<char16_t>& text);
    /// An empty stored text frees the text.
    ifile& operator>>(ksl::tstring_base<char16_t>& text);
    ifile& operator>>(bool& value);
    /// Appends the stored strings to the vector (it is not emptied first).
    ifile& operator>>(ksl::vector<ksl::string_base<char>>& strings);

    /// Reads a narrow string into buffer (capacity characters including the
    /// terminator). False on a short read or when it does not fit.
    bool read_string(char* buffer, size_t capacity);
    bool read_wstring(char16_t* buffer, size_t capacity);
    /// Writes a narrow or wide string of n characters. False (nothing
    /// written) when n exceeds MAX_STREAM_STRING.
    bool write_string(const char* text, size_t n);
    bool write_wstring(const char16_t* text, size_t n);

    bool stream_error() const { return m_StreamError; }
    void clear_stream_error() { m_StreamError = false; }

protected:
    /// Bytes that a read may still deliver, or INVALID_SIZE when the file
    /// cannot tell (a compressed stream). Base: length - tell when both are known.
    virtual uint64_t read_limit();
    /// Logs the failure with the file's name and raises the stream error.
    void fail(const char* func, const char* what);

    ifile(const ifile&) = default;
    ifile& operator=(const ifile&) = default;
    ifile(ifile&&) = default;
    ifile& operator=(ifile&&) = default;

private:
    bool read_exact(void* buffer, uint64_t size, const char* func);
    bool write_exact(const void* buffer, uint64_t size, const char* func);
    // Reads a stored u16 length and checks it against the bytes left.
    bool read_length(uint32_t& n, uint32_t unit, const char* func);
    bool skip_bytes(uint64_t n, const char* func);

    bool m_StreamError = false;
};

/// A file of the virtual file system: one SFsFile handle, owned. Move-only,
/// so a handle is never closed twice.
class VFSYS_API file : public ifile {
public:
    file() = default;
    /// Takes ownership of the handle.
    explicit file(SFsFile* handle) : m_Handle(handle) {}
    file(file&& other) noexcept;
    file& operator=(file&& other) noexcept;
    ~file() override;

    /// Opens through the mounted sources (fs::open); an open handle is closed
    /// first. True when a handle was returned.
    bool open(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags) override;
    /// Deletes the handle; nothing when closed.
    void close() override;
    uint64_t length() override;
    uint64_t tell() override;
    bool seek(int64_t offset, EFSSeek::TYPE origin) override;
    uint64_t read(void* buffer, uint64_t size) override;
    uint64_t write(const void* buffer, uint64_t size) override;
    void set_eof() override;
    /// The handle's name ("" when empty); null with no handle.
    const char* name() override;

    /// Takes the handle (an open handle is closed first); true.
    virtual bool open_from_handle(SFsFile* handle);

    bool is_handle_valid() const { return m_Handle != nullptr; }
    SFsFile* get_handle() const { return m_Handle; }
    /// Gives the handle up to the caller; the file is closed afterwards.
    SFsFile* release_handle();

protected:
    SFsFile* m_Handle = nullptr;
};

} // namespace fs
