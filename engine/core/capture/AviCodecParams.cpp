// The stored codec choice: a fixed 596-byte record and the codec's state.
// Every size read from the file is checked against the file's own length.
#include "enginecore/capture/AviRecorder.h"

#include "vfsys/Log.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
void get_text(char16_t* dst, const uint8_t* p, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        dst[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    dst[count - 1] = 0;
}
void put_text(uint8_t* p, const char16_t* src, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        p[2 * i] = uint8_t(src[i]);
        p[2 * i + 1] = uint8_t(src[i] >> 8);
    }
}

} // namespace

bool ReadAviCodecParams(const char* path, SAviCodecParams& out)
{
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return false;
    // The file is small: at most the record and the largest state.
    constexpr size_t LIMIT = SAviCodecParams::HEADER_SIZE + SAviCodecParams::MAX_STATE;
    std::vector<uint8_t> bytes(LIMIT + 1);
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (size < SAviCodecParams::HEADER_SIZE || size > LIMIT) {
        LOG_LINE(Log::ELevel::ERRR, "Game", "Codec parameter file %s has a bad size (%zu bytes)\n", path, size);
        return false;
    }
    const uint8_t* p = bytes.data();
    SAviCodecParams r;
    r.m_InfoFlags = get32(p + 0);
    r.m_InfoSize = get32(p + 4);
    r.m_Version = get32(p + 8);
    r.m_VersionIcm = get32(p + 12);
    r.m_Handler = get32(p + 16);
    r.m_Type = get32(p + 20);
    get_text(r.m_Description, p + 24, 128);
    get_text(r.m_Driver, p + 280, 128);
    get_text(r.m_Name, p + 536, 16);
    r.m_KeyFrameRate = get32(p + 568);
    r.m_Quality = get32(p + 572);
    r.m_Flags = get32(p + 576);
    r.m_DataRate = get32(p + 580);
    r.m_FrameNumber = get32(p + 584);
    r.m_KeyFrameCount = get32(p + 588);
    r.m_StateSize = get32(p + 592);
    const uint32_t state = r.m_StateSize < SAviCodecParams::MAX_STATE ? r.m_StateSize : SAviCodecParams::MAX_STATE;
    if (size - SAviCodecParams::HEADER_SIZE != state) {
        LOG_LINE(Log::ELevel::ERRR, "Game", "Codec parameter file %s: state of %u bytes, file holds %zu\n", path,
                 r.m_StateSize, size - SAviCodecParams::HEADER_SIZE);
        return false;
    }
    r.m_State.assign(reinterpret_cast<const char*>(p + SAviCodecParams::HEADER_SIZE), state);
    out = r;
    return true;
}

bool WriteAviCodecParams(const char* path, const SAviCodecParams& params)
{
    if (!path)
        return false;
    const uint32_t state = static_cast<uint32_t>(
        params.m_State.size() < SAviCodecParams::MAX_STATE ? params.m_State.size() : SAviCodecParams::MAX_STATE);
    std::vector<uint8_t> bytes(SAviCodecParams::HEADER_SIZE + state, 0);
    uint8_t* p = bytes.data();
    put32(p + 0, params.m_InfoFlags);
    put32(p + 4, params.m_InfoSize);
    put32(p + 8, params.m_Version);
    put32(p + 12, params.m_VersionIcm);
    put32(p + 16, params.m_Handler);
    put32(p + 20, params.m_Type);
    put_text(p + 24, params.m_Description, 128);
    put_text(p + 280, params.m_Driver, 128);
    put_text(p + 536, params.m_Name, 16);
    put32(p + 568, params.m_KeyFrameRate);
    put32(p + 572, params.m_Quality);
    put32(p + 576, params.m_Flags);
    put32(p + 580, params.m_DataRate);
    put32(p + 584, params.m_FrameNumber);
    put32(p + 588, params.m_KeyFrameCount);
    put32(p + 592, state);
    std::memcpy(p + SAviCodecParams::HEADER_SIZE, params.m_State.data(), state);
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        LOG_LINE(Log::ELevel::ERRR, "Game", "Codec parameter file %s cannot be written\n", path);
        return false;
    }
    const bool ok = std::fwrite(p, 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
