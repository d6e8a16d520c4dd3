#pragma once
// Files shared by the file-system benchmarks, made once per run in the
// system's temporary folder and removed at exit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace fsbench {

class CBenchFile {
public:
    CBenchFile(const char* stem, const std::vector<char>& data)
    {
        m_Name = std::string("/tmp/vfsys_bench_") + stem + "_" + std::to_string(::getpid());
        FILE* f = std::fopen(m_Name.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(data.data(), 1, data.size(), f);
            std::fclose(f);
        }
    }
    ~CBenchFile() { std::remove(m_Name.c_str()); }
    const char* Name() const { return m_Name.c_str(); }

private:
    std::string m_Name;
};

/// Text-like data that compresses about as game data does: words from a
/// small vocabulary with numbers between them.
inline std::vector<char> make_data(size_t size)
{
    static const char* words[] = {"mesh",  "texture", "anim", "bone", "0.250", "1024", "level", "door",
                                  "light", "spawn",   "{",    "}",    "\n",    "  ",   "scr",   "true"};
    std::vector<char> out;
    out.reserve(size);
    uint32_t x = 12345;
    while (out.size() < size) {
        x = x * 1664525u + 1013904223u;
        const char* w = words[(x >> 24) & 15];
        for (const char* c = w; *c != '\0' && out.size() < size; ++c)
            out.push_back(*c);
        char number[16];
        const int n = std::snprintf(number, sizeof(number), " %u ", (x >> 4) % 100000u);
        for (int i = 0; i < n && out.size() < size; ++i)
            out.push_back(number[i]);
    }
    return out;
}

} // namespace fsbench
