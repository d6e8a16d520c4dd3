#pragma once
// Helpers of the capture tests: a scratch folder made current for the test,
// whole-file reads and little-endian values.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class CScratchFolder {
public:
    CScratchFolder();
    ~CScratchFolder();
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
    std::filesystem::path m_Previous;
};

std::vector<uint8_t> ReadWholeFile(const std::string& path);
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at);
void PutLe32(std::vector<uint8_t>& bytes, uint32_t value);
void PutText(std::vector<uint8_t>& bytes, const char* text);
