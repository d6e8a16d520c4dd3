// The file version check, on files that carry fixed version information.
#include "vfsys/AssertReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void PutLe32(std::vector<unsigned char>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

/// A file of `size` bytes with a version record at `at` (none when at is
/// npos), written to a temporary path.
class VersionFile {
public:
    VersionFile(size_t size, size_t at, uint32_t high, uint32_t low, uint32_t structVersion = 0x00010000u)
    {
        std::vector<unsigned char> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(i * 7);
        if (at != std::string::npos) {
            PutLe32(bytes, at, 0xFEEF04BDu);
            PutLe32(bytes, at + 4, structVersion);
            PutLe32(bytes, at + 8, high);
            PutLe32(bytes, at + 12, low);
        }
        char name[] = "/tmp/vfsys_version_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            const ssize_t written = write(fd, bytes.data(), bytes.size());
            (void)written;
            close(fd);
        }
        m_Path = name;
    }
    ~VersionFile() { unlink(m_Path.c_str()); }
    const char* Path() const { return m_Path.c_str(); }

private:
    std::string m_Path;
};

constexpr uint32_t kHigh = 0x00010000u; // 1.0
constexpr uint32_t kLow = 0x00010002u;  // 1.2

} // namespace

TEST(FileVersion, MatchesTheVersionByteForByte)
{
    struct Case {
        const char* name;
        size_t size;
        size_t at;
        uint32_t structVersion;
        const char* expected;
        bool result;
    } cases[] = {
        {"same version", 4096, 512, 0x00010000u, "1.0.1.2", true},
        {"a longer text differs", 4096, 512, 0x00010000u, "1.0.1.20", false},
        {"a shorter text differs", 4096, 512, 0x00010000u, "1.0.1", false},
        {"a record across the scan's chunk border", 200000, 65536 - 16, 0x00010000u, "1.0.1.2", true},
        {"a record at the very end", 70000, 70000 - 52, 0x00010000u, "1.0.1.2", true},
        {"a record cut off by the end of the file", 70000, 70000 - 16, 0x00010000u, "1.0.1.2", false},
        {"an unaligned signature is no record", 4096, 514, 0x00010000u, "1.0.1.2", false},
        {"a wrong structure version is no record", 4096, 512, 0x00020000u, "1.0.1.2", false},
        {"no version information", 4096, std::string::npos, 0, "1.0.1.2", false},
        {"an empty file", 0, std::string::npos, 0, "1.0.1.2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VersionFile file(c.size, c.at, kHigh, kLow, c.structVersion);
        EXPECT_EQ(FileVersionMatches(file.Path(), c.expected), c.result);
    }
}

TEST(FileVersion, UnreadableFileIsNoMatch)
{
    // Not being able to read a version is a failure, never a pass.
    EXPECT_FALSE(FileVersionMatches("/nonexistent/folder/errorreport.so", "1.0.1.2"));
    EXPECT_FALSE(FileVersionMatches(nullptr, "1.0.1.2"));
    EXPECT_FALSE(FileVersionMatches("/tmp", "1.0.1.2")); // a folder
    const VersionFile file(4096, 512, 0xFFFF0010u, 0x00000003u);
    EXPECT_TRUE(FileVersionMatches(file.Path(), "65535.16.0.3"));
    EXPECT_FALSE(FileVersionMatches(file.Path(), nullptr));
}
