#pragma once
// Shared pieces of the resource loading runtime tests: a fixture that runs
// the IO queue and a fresh runtime, a small pack writer over the builder, and
// the byte forms of the resources the platform registers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "LogCapture.h"
#include "TempDir.h"
#include "enginecore/resources/ResourceDataPack.h"
#include "enginecore/resources/ResourceDataPackBuilder.h"
#include "enginecore/resources/ResourceLoadingRuntime.h"
#include "vfsys/fs/IOQueue.h"

namespace rttest {

using Bytes = std::vector<uint8_t>;

/// One part of a resource: type id and bytes.
struct SPartSpec {
    uint32_t m_Type;
    Bytes m_Data;
};

/// Builds a pack file resource by resource.
class CPackWriter {
public:
    explicit CPackWriter(const std::string& path) : m_Builder(CreateDataPackBuilder())
    {
        m_Builder->Create(path.c_str(), nullptr, nullptr, 0, 16);
        // Bitmaps are read part by part, as the pack compiler stores them.
        m_Builder->SetTypeStorage(33, ERDPStorage::UNCOMPRESSED_PART);
        m_Builder->SetTypeStorage(34, ERDPStorage::UNCOMPRESSED_PART);
    }
    ~CPackWriter() { m_Builder->Release(); }
    CPackWriter& Storage(uint32_t type, uint32_t mode)
    {
        m_Builder->SetTypeStorage(type, mode);
        return *this;
    }
    CPackWriter& OnDemand(uint32_t type)
    {
        m_Builder->SetTypeStorage(type, ERDPStorage::UNCOMPRESSED_PART);
        m_Builder->SetTypeOnDemand(type, true);
        m_OnDemand.push_back(type);
        return *this;
    }
    /// Adds a resource; `textureFlag` marks it as a runtime texture.
    CPackWriter& Add(uint32_t type, const char* name, const std::vector<SPartSpec>& parts, bool textureFlag = false)
    {
        const int32_t r = m_Builder->AddLogicalResource(type, false);
        m_Builder->SetLogicalResourceName(r, name);
        for (const SPartSpec& p : parts) {
            // Parts of undeclared types would be written without a type.
            if (m_Builder->FindType(p.m_Type) == nullptr)
                m_Builder->SetTypeStorage(p.m_Type, ERDPStorage::UNCOMPRESSED_TYPE);
            const int32_t i = m_Builder->AddPhysicalResource(r, p.m_Type, const_cast<uint8_t*>(p.m_Data.data()),
                                                             uint32_t(p.m_Data.size()), FRDPData::COPY);
            if (IsOnDemand(p.m_Type))
                m_Builder->PartAt(r, i)->m_Header.m_PartFlags |= RDPResourceEntryHeader::PART_ONDEMAND;
        }
        if (textureFlag)
            m_Builder->LogicalResourceAt(r)->m_Word |= RDPLogicalResource::TEXTURE;
        // On-demand resources are not registered with the pack.
        if (IsOnDemand(type))
            m_Builder->LogicalResourceAt(r)->m_Word |= RDPLogicalResource::HIDDEN;
        return *this;
    }
    int32_t Write() { return m_Builder->Write(); }

private:
    bool IsOnDemand(uint32_t type) const
    {
        for (uint32_t t : m_OnDemand)
            if (t == type)
                return true;
        return false;
    }
    CResourceDataPackBuilder* m_Builder;
    std::vector<uint32_t> m_OnDemand;
};

inline void Put16(Bytes& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
inline void Put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

/// A mesh's two required parts: 64 bytes of mesh data and fixups naming one
/// root object at offset 0.
inline std::vector<SPartSpec> MeshParts()
{
    Bytes mesh(64, 0x11);
    Bytes fix(12 + 12 + 4, 0);
    Put32(fix, 0, 32); // default skin offset
    Put32(fix, 4, 1);  // one relocation record
    Put32(fix, 8, 1);  // one root object
    return {{16, mesh}, {17, fix}};
}

/// A texture header and the TextureBitmapData of all its mips (uncompressed
/// 32-bit texels), one face, depth 1.
struct STextureSpec {
    uint16_t m_Width = 16;
    uint16_t m_Height = 16;
    uint16_t m_Depth = 1;
    uint16_t m_Faces = 1;
    uint16_t m_Mips = 1;
    bool m_NoStreaming = true;
    uint32_t m_Format = 2; ///< A8R8G8B8: 32 bits per texel
    uint8_t m_Tail = 0;
};

inline Bytes TextureHeader(const STextureSpec& t, std::vector<uint32_t>* levelOffsets = nullptr,
                           uint32_t* total = nullptr)
{
    Bytes h(23 + 8 * size_t(t.m_Mips), 0);
    Put16(h, 0, t.m_Width);
    Put16(h, 2, t.m_Height);
    Put16(h, 4, t.m_Depth);
    Put16(h, 6, t.m_Faces);
    Put16(h, 8, uint16_t(t.m_Mips | (t.m_NoStreaming ? 0x8000 : 0)));
    Put32(h, 12, t.m_Format);
    h[22] = uint8_t(t.m_Tail << 1);
    uint32_t at = 0;
    for (uint32_t i = 0; i < t.m_Mips; ++i) {
        Put32(h, 23 + 8 * i, at);
        if (levelOffsets != nullptr)
            levelOffsets->push_back(at);
        const uint32_t w = std::max(1u, uint32_t(t.m_Width) >> i), hh = std::max(1u, uint32_t(t.m_Height) >> i);
        at += 4 * w * hh;
    }
    if (total != nullptr)
        *total = at;
    return h;
}

inline std::vector<SPartSpec> TextureParts(const STextureSpec& t)
{
    uint32_t total = 0;
    Bytes h = TextureHeader(t, nullptr, &total);
    return {{32, h}, {33, Bytes(total, 0x5A)}};
}

class CRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IOQueue::CreateFirst());
        m_Runtime = CreateResourceLoadingRuntime("game.exe");
        ASSERT_NE(m_Runtime, nullptr);
    }
    void TearDown() override
    {
        DestroyResourceLoadingRuntime(m_Runtime);
        IOQueue::StopAll();
    }
    std::string Path(const std::string& name) const { return m_Dir / name; }

    fstest::CTempDir m_Dir;
    testsupport::CLogCapture m_Log{testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::STRIP_CR,
                                   "ResPack", Log::ELevel::DEBG};
    CResourceLoadingRuntime* m_Runtime = nullptr;
};

inline size_t CountOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace rttest
