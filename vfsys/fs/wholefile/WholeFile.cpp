// Whole-file reads and writes through fs::open: bytes, narrow and wide text.
#include "vfsys/fs/WholeFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <inttypes.h>

#include "FsLog.h"
#include "ksl/codepage.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Open.h"

namespace fs {

namespace {

// The length of an open file, or INVALID_SIZE when it cannot tell (a
// compressed stream) or the length cannot be held in memory here.
uint64_t whole_length(SFsFile* h)
{
    const uint64_t n = h->Length();
    if (n == INVALID_SIZE || n >= uint64_t(SIZE_MAX))
        return INVALID_SIZE;
    return n;
}

// Opens, writes everything, closes; true when every byte was written.
bool write_whole(const char* name, const void* data, uint64_t size)
{
    SFsFile* h = open(name, EFSMode::WRITE, FFSOpenFlags::NONE);
    if (h == nullptr)
        return false;
    const uint64_t written = size > 0 ? h->Write(data, size) : 0;
    close(h);
    return written == size;
}

} // namespace

void* read(const char* name, uint64_t* size)
{
    if (size != nullptr)
        *size = 0;
    SFsFile* h = open(name, EFSMode::READ, FFSOpenFlags::NONE);
    if (h == nullptr)
        return nullptr;
    const uint64_t length = whole_length(h);
    void* buffer = length != INVALID_SIZE ? std::malloc(length > 0 ? size_t(length) : 1) : nullptr;
    if (buffer == nullptr || (length > 0 && h->Read(buffer, length) != length)) {
        std::free(buffer);
        close(h);
        return nullptr;
    }
    close(h);
    if (size != nullptr)
        *size = length;
    return buffer;
}

bool read(void* buffer, uint64_t capacity, const char* name, uint64_t* size)
{
    if (size != nullptr)
        *size = 0;
    SFsFile* h = open(name, EFSMode::READ, FFSOpenFlags::NONE);
    if (h == nullptr)
        return false;
    const uint64_t length = h->Length();
    if (length != INVALID_SIZE && size != nullptr)
        *size = length;
    if (length == INVALID_SIZE || length > capacity || (length > 0 && buffer == nullptr)) {
        if (length != INVALID_SIZE && length > capacity)
            FS_LOG_ERRR("fs::read", "File '%s' of %" PRIu64 " bytes does not fit a buffer of %" PRIu64 " bytes.\n",
                        name, length, capacity);
        close(h);
        return false;
    }
    const bool ok = length == 0 || h->Read(buffer, length) == length;
    close(h);
    return ok;
}

bool load_text_file(ksl::string_base<char>& text, const char* name)
{
    SFsFile* h = open(name, EFSMode::READ, FFSOpenFlags::NONE);
    if (h == nullptr)
        return false;
    const uint64_t length = h->Length();
    if (length == 0) {
        close(h);
        return true;
    }
    // The string's length is 32-bit.
    if (length == INVALID_SIZE || length >= 0xFFFFFFFFu) {
        close(h);
        return false;
    }
    ksl::string_base<char> whole;
    whole.resize(uint32_t(length));
    const bool ok = h->Read(whole.data(), length) == length;
    close(h);
    if (ok)
        text = std::move(whole);
    return ok;
}

bool save_text_file(const ksl::string_base<char>& text, const char* name)
{
    return write_whole(name, text.c_str(), text.length());
}

bool save_text_file(const ksl::string_base<char>& text, const char* name, const char* extension, const char* folder)
{
    const time_t now = ::time(nullptr);
    struct tm t;
    if (::localtime_r(&now, &t) == nullptr)
        return false;
    char full[2 * MAX_PATH_LEN];
    const int n =
        std::snprintf(full, sizeof(full), "%s/%s_%04d%02d%02d_%02d%02d%02d.%s", folder != nullptr ? folder : "",
                      name != nullptr ? name : "", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                      t.tm_sec, extension != nullptr ? extension : "");
    if (n <= 0 || size_t(n) >= sizeof(full))
        return false;
    return save_text_file(text, full);
}

bool load_binary_file(void** buffer, uint64_t* size, const char* name)
{
    if (size != nullptr)
        *size = 0;
    if (buffer != nullptr)
        *buffer = nullptr;
    if (buffer == nullptr)
        return false;
    uint64_t length = 0;
    void* data = read(name, &length);
    if (data == nullptr)
        return false;
    *buffer = data;
    if (size != nullptr)
        *size = length;
    return true;
}

bool save_binary_file(const void* data, uint64_t size, const char* name)
{
    if (data == nullptr && size > 0)
        return false;
    return write_whole(name, data, size);
}

char16_t* load_wide_string(const char* name)
{
    uint64_t n = 0;
    uint8_t* bytes = static_cast<uint8_t*>(read(name, &n));
    if (bytes == nullptr)
        return nullptr;
    const bool utf16 = n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    // A file of one byte gives an empty text; an odd last byte of UTF-16
    // text is no character.
    const uint64_t units = utf16 ? (n - 2) / 2 : (n >= 2 ? n : 0);
    char16_t* text = units < uint64_t(SIZE_MAX / 2 - 1)
                         ? static_cast<char16_t*>(std::malloc(size_t(units + 1) * sizeof(char16_t)))
                         : nullptr;
    if (text != nullptr) {
        if (utf16) {
            for (uint64_t i = 0; i < units; ++i)
                text[i] = char16_t(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8));
        }
        else {
            for (uint64_t i = 0; i < units; ++i)
                text[i] = ksl::cp1252_to_utf16(bytes[i]);
        }
        text[units] = u'\0';
    }
    std::free(bytes);
    return text;
}

bool save_wide_string(const char16_t* text, const char* name)
{
    size_t units = 0;
    if (text != nullptr)
        while (text[units] != u'\0')
            ++units;
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(2 + 2 * units));
    if (bytes == nullptr)
        return false;
    bytes[0] = 0xFF;
    bytes[1] = 0xFE;
    for (size_t i = 0; i < units; ++i) {
        bytes[2 + 2 * i] = uint8_t(text[i] & 0xFF);
        bytes[3 + 2 * i] = uint8_t(text[i] >> 8);
    }
    const bool ok = write_whole(name, bytes, 2 + 2 * uint64_t(units));
    std::free(bytes);
    return ok;
}

} // namespace fs
