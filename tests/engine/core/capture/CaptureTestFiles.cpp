#include "CaptureTestFiles.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {
std::atomic<int> g_Counter{0};
}

CScratchFolder::CScratchFolder()
{
    m_Previous = std::filesystem::current_path();
    m_Path = std::filesystem::temp_directory_path() /
             ("capture_test_" + std::to_string(getpid()) + "_" + std::to_string(g_Counter++));
    std::filesystem::remove_all(m_Path);
    std::filesystem::create_directories(m_Path);
    std::filesystem::current_path(m_Path);
}

CScratchFolder::~CScratchFolder()
{
    std::filesystem::current_path(m_Previous);
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}

void PutLe32(std::vector<uint8_t>& bytes, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(v >> (8 * i)));
}

void PutText(std::vector<uint8_t>& bytes, const char* text)
{
    for (const char* p = text; *p; ++p)
        bytes.push_back(uint8_t(*p));
}
