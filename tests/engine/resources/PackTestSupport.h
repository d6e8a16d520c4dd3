#pragma once
// Shared pieces of the resource pack tests: a runtime that counts what packs
// ask of it, a fixture that runs the IO queue and installs that runtime, and
// helpers to build and patch pack bytes by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "TempDir.h"
#include "enginecore/resources/ResourceDataPack.h"
#include "enginecore/resources/ResourceDataPackBuilder.h"
#include "enginecore/resources/ResourcePackRuntime.h"
#include "vfsys/fs/IOQueue.h"

namespace packtest {

class CCountingRuntime : public IResourcePackRuntime {
public:
    char GetPlatformLetter() override { return 'L'; }
    void* AllocateResourceMemory(uint32_t typeId, uint64_t size, uint32_t alignment, const char*, bool) override
    {
        if (m_Refused.count(typeId) != 0)
            return nullptr;
        if (alignment < sizeof(void*))
            alignment = sizeof(void*);
        void* p = nullptr;
        if (posix_memalign(&p, alignment, size != 0 ? size : 1) != 0)
            return nullptr;
        ++m_Allocations;
        return p;
    }
    void FreeResourceMemory(uint32_t, void* memory, bool) override
    {
        ++m_Frees;
        std::free(memory);
    }
    void AddPack(CResourceDataPack*) override { ++m_Packs; }
    void RemovePack(CResourceDataPack*) override { --m_Packs; }
    void OnPackLoaded(CResourceDataPack*) override { ++m_Loaded; }
    void OnPackLoadFailed(CResourceDataPack*, int32_t code) override { m_Failures.push_back(code); }

    std::set<uint32_t> m_Refused;
    int m_Allocations = 0;
    int m_Frees = 0;
    int m_Packs = 0;
    int m_Loaded = 0;
    std::vector<int32_t> m_Failures;
};

class CPackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IOQueue::CreateFirst());
        SetResourcePackRuntime(&m_Runtime);
    }
    void TearDown() override
    {
        SetResourcePackRuntime(nullptr);
        IOQueue::StopAll();
    }
    std::string Path(const std::string& name) const { return m_Dir / name; }

    CCountingRuntime m_Runtime;
    fstest::CTempDir m_Dir;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    const std::string s = fstest::read_file(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    fstest::write_file(path, std::string(bytes.begin(), bytes.end()));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline uint32_t Get32(const std::vector<uint8_t>& in, size_t at)
{
    uint32_t v;
    std::memcpy(&v, in.data() + at, 4);
    return v;
}
inline void Set32(std::vector<uint8_t>& in, size_t at, uint32_t v) { std::memcpy(in.data() + at, &v, 4); }

/// Bytes of a deterministic, fairly compressible pattern.
inline std::vector<uint8_t> Pattern(uint32_t size, uint32_t seed)
{
    std::vector<uint8_t> v(size);
    uint32_t x = seed * 2654435761u + 1;
    for (uint32_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = uint8_t((i % 61 < 40) ? (i / 7 + seed) : (x >> 24));
    }
    return v;
}

// One resource "rock" of type 16 (mesh) holding "hello", stored uncompressed
// per type, pack alignment 16, written byte for byte. The tables sit at fixed
// offsets: type 36, part 56, logical 72, name offset 84, names 88-92, data 96.
inline std::vector<uint8_t> OneResourcePack()
{
    std::vector<uint8_t> b = {'R', 'P', '6', 'L'};
    Put32(b, 1);  // version
    Put32(b, 0);  // flags: no compression, variant 0
    Put32(b, 1);  // parts
    Put32(b, 1);  // types
    Put32(b, 1);  // name offsets
    Put32(b, 5);  // name block
    Put32(b, 1);  // logical resources
    Put32(b, 16); // alignment
    // type: id 16, alignment 2^4, U/T; data at 96, 16 bytes, 1 resource, version 15
    Put32(b, 16 | (4u << 16));
    Put32(b, 96);
    Put32(b, 16);
    Put32(b, 0);
    Put16(b, 1);
    Put16(b, 15);
    // part: type 0, flags 0, logical 0, offset 0, size 5, extra 0
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 5);
    Put32(b, 0);
    // logical: 1 part, type 16, bit 24; name 0; first part 0
    Put32(b, 1 | (16u << 16) | (1u << 24));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0); // name offset
    for (char c : std::string("rock"))
        b.push_back(uint8_t(c));
    b.push_back(0);
    b.resize(96, 0);
    for (char c : std::string("hello"))
        b.push_back(uint8_t(c));
    b.resize(112, 0);
    return b;
}

/// Where the tables of a pack end (before the padding to the data start).
inline size_t TablesEnd(const std::vector<uint8_t>& pack)
{
    return 36 + 20 * size_t(Get32(pack, 16)) + 16 * size_t(Get32(pack, 12)) + 12 * size_t(Get32(pack, 28)) +
           4 * size_t(Get32(pack, 20)) + size_t(Get32(pack, 24));
}

/// The data of one part of a logical resource, looked up through GetResources.
inline std::vector<uint8_t> PartBytes(CResourceDataPack& pack, const RDPLogicalResource* l, int32_t typeId, int n = 0)
{
    RDPPartRequest req[8];
    for (int i = 0; i <= n && i < 8; ++i) {
        req[i].m_TypeId = typeId;
        req[i].m_Optional = 1;
    }
    pack.GetResources(l, req, n + 1);
    if (req[n].m_Data == nullptr)
        return {};
    const uint8_t* p = static_cast<const uint8_t*>(req[n].m_Data);
    return std::vector<uint8_t>(p, p + req[n].m_Size);
}

} // namespace packtest
