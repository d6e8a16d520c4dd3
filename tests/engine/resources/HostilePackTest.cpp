// Hostile packs: every count, offset and index of the tables corrupted in
// turn, and files cut at every table boundary. A bad pack must give an error
// code, never an access outside the tables, the file or the allocations
// (run under AddressSanitizer to see the latter).
#include "PackTestSupport.h"

#include "LogCapture.h"
#include "enginecore/resources/ResourceDataPackDll.h"

using namespace packtest;

namespace {

bool BuildMixedPack(const std::string& path)
{
    CResourceDataPackBuilder* b = CreateDataPackBuilder();
    b->Create(path.c_str(), nullptr, nullptr, FRDPBuilder::ZLIB_FAST, 256);
    b->SetTypeStorage(16, ERDPStorage::UNCOMPRESSED_TYPE);
    b->SetTypeDedupe(16, true);
    b->SetTypeStorage(17, ERDPStorage::COMPRESSED_TYPE);
    b->SetTypeStorage(34, ERDPStorage::UNCOMPRESSED_PART);
    b->SetTypeOnDemand(34, true);
    b->SetTypeStorage(65, ERDPStorage::COMPRESSED_PART);
    const char* names[] = {"m0", "big_m0", "m2"};
    for (uint32_t i = 0; i < 3; ++i) {
        const int32_t r = b->AddLogicalResource(16, false);
        b->SetLogicalResourceName(r, names[i]);
        const std::vector<uint8_t> mesh = Pattern(100 + 50 * (i % 2), 1);
        const std::vector<uint8_t> fix = Pattern(70, i);
        const std::vector<uint8_t> mip = Pattern(300, 10 + i);
        const std::vector<uint8_t> anim = Pattern(500, 20 + i);
        b->AddPhysicalResource(r, 16, const_cast<uint8_t*>(mesh.data()), uint32_t(mesh.size()), 0);
        b->AddPhysicalResource(r, 17, const_cast<uint8_t*>(fix.data()), uint32_t(fix.size()), 0);
        b->AddPhysicalResource(r, 34, const_cast<uint8_t*>(mip.data()), uint32_t(mip.size()), 0);
        b->PartAt(r, 2)->m_Header.m_PartFlags |= RDPResourceEntryHeader::PART_ONDEMAND;
        b->AddPhysicalResource(r, 65, const_cast<uint8_t*>(anim.data()), uint32_t(anim.size()), 0);
    }
    const int32_t rc = b->Write();
    b->Release();
    return rc == 0;
}

// Opens, loads and walks a pack the way the runtime, the streamer and the
// tool view do; returns the first nonzero code.
int32_t Exercise(const std::string& path)
{
    int32_t rc = 0;
    {
        CResourceDataPack pack;
        rc = pack.OpenPack(path.c_str(), 0);
        if (rc == 0)
            rc = pack.LoadData(true);
        for (const RDPLogicalResource& l : pack.m_Logical) {
            RDPPartRequest req[4];
            const int32_t types[4] = {16, 17, 34, 65};
            for (int i = 0; i < 4; ++i) {
                req[i].m_TypeId = types[i];
                req[i].m_Optional = 1;
            }
            pack.GetResources(&l, req, 4);
            // Touch the first and last byte of every part handed out.
            uint32_t sum = 0;
            for (const RDPPartRequest& r : req) {
                if (r.m_Data != nullptr && r.m_Size != 0)
                    sum += static_cast<const volatile uint8_t*>(r.m_Data)[0] +
                           static_cast<const volatile uint8_t*>(r.m_Data)[r.m_Size - 1];
            }
            (void)sum;
            pack.GetResources(&l, req, 4);
        }
        for (CResourceDataPack::SPart& part : pack.m_Parts) {
            pack.GetPhysicalResourceParentName(&part);
            if ((part.m_Header.m_PartFlags & RDPResourceEntryHeader::PART_ONDEMAND) &&
                part.m_Header.m_Size < (1u << 20))
                pack.LoadResourcePart(&part, nullptr, nullptr, 0, 0);
        }
        pack.CalcMemoryUsage();
    }
    CResourceDataPackDll* view = CResourceDataPackDll::CreateResourceDataPackDll();
    if (view->Open(path.c_str()) && view->LoadData()) {
        for (int32_t i = 0; i < view->GetLogicalResourceCount(); ++i) {
            const RDPLogicalResource* l = view->LogicalResourceAt(i);
            view->GetLogicalResourceName(l);
            for (int32_t n = 0; n < 8; ++n) {
                const RDPResourceEntryHeader* part = view->PartAt(l, n);
                uint32_t size = 0;
                view->GetPartTypeId(part);
                view->GetPartMemory(part, &size);
            }
        }
    }
    view->Release();
    return rc;
}

bool IsPackError(int32_t rc) { return rc == 0 || rc == -2 || rc == -3 || rc == -4; }

} // namespace

class HostilePackTest : public CPackTest {};

TEST_F(HostilePackTest, EveryTableWordCorruptedInTurn)
{
    ASSERT_TRUE(BuildMixedPack(Path("good.rpack")));
    const std::vector<uint8_t> good = ReadBytes(Path("good.rpack"));
    ASSERT_EQ(Exercise(Path("good.rpack")), 0);
    testsupport::CLogCapture quiet(testsupport::FLogCapture::CONSOLE_ONLY);
    const size_t end = TablesEnd(good);
    int failures = 0;
    for (size_t at = 4; at + 4 <= end; at += 2) {
        const uint32_t original = Get32(good, at);
        const uint32_t values[] = {
            0xFFFFFFFFu, 0x7FFFFFF0u, original + 1, original ^ 0x00FF0000u, original + 0x10000u, 0};
        for (uint32_t v : values) {
            if (v == original)
                continue;
            std::vector<uint8_t> bad = good;
            Set32(bad, at, v);
            WriteBytes(Path("bad.rpack"), bad);
            const int32_t rc = Exercise(Path("bad.rpack"));
            EXPECT_TRUE(IsPackError(rc)) << "offset " << at << " value " << v << " code " << rc;
            failures += rc != 0;
        }
    }
    EXPECT_GT(failures, 0);
}

TEST_F(HostilePackTest, FileCutAtEveryTableBoundary)
{
    ASSERT_TRUE(BuildMixedPack(Path("good.rpack")));
    const std::vector<uint8_t> good = ReadBytes(Path("good.rpack"));
    const size_t types = 36 + 20 * size_t(Get32(good, 16));
    const size_t parts = types + 16 * size_t(Get32(good, 12));
    const size_t logical = parts + 12 * size_t(Get32(good, 28));
    const size_t offsets = logical + 4 * size_t(Get32(good, 20));
    const size_t names = offsets + Get32(good, 24);
    std::vector<size_t> cuts = {0,         3,     35,      36,      36 + 20,   types - 1, types,
                                parts - 8, parts, logical, offsets, names - 1, names,     good.size() - 1};
    for (uint32_t t = 0; t < Get32(good, 16); ++t)
        if (const uint32_t at = Get32(good, 36 + 20 * t + 4); at != 0) {
            cuts.push_back(at);
            cuts.push_back(at + 1);
        }
    testsupport::CLogCapture quiet(testsupport::FLogCapture::CONSOLE_ONLY);
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        WriteBytes(Path("cut.rpack"), std::vector<uint8_t>(good.begin(), good.begin() + cut));
        const int32_t rc = Exercise(Path("cut.rpack"));
        EXPECT_NE(rc, 0);
        EXPECT_TRUE(IsPackError(rc)) << rc;
    }
}


TEST_F(HostilePackTest, EachCheckNamesWhatIsWrong)
{
    struct SCase {
        const char* m_Name;
        size_t m_At;
        uint32_t m_Value;
        bool m_Byte;
        const char* m_Message;
    };
    const SCase cases[] = {
        {"part count past the file", 12, 1000, false, "Invalid table sizes"},
        {"name block past the file", 24, 0x7FFFFFFF, false, "Invalid table sizes"},
        {"type offset past the file", 40, 100, false, "Invalid type _MESH_"},
        {"type size past the file", 44, 0xFFFFFFF0u, false, "Invalid type _MESH_"},
        {"type index past the types", 56, 1, true, "Invalid part 0"},
        {"part outside its block", 60, 12, false, "Invalid part 0"},
        {"part size past 32 bits", 64, 0xFFFFFFFFu, false, "Invalid part 0"},
        {"two parts of one", 72, 2 | (16u << 16) | (1u << 24), false, "Invalid resource 0"},
        {"name index past the offsets", 76, 1, false, "Invalid resource 0"},
        {"first part past the parts", 80, 1, false, "Invalid resource 0"},
        {"name offset past the block", 84, 5, false, "Invalid name offset"},
        {"unterminated name", 92, 'x', true, "last name is not terminated"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        std::vector<uint8_t> bytes = OneResourcePack();
        if (c.m_Byte)
            bytes[c.m_At] = uint8_t(c.m_Value);
        else
            Set32(bytes, c.m_At, c.m_Value);
        WriteBytes(Path("tiny.rpack"), bytes);
        testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "ResPack", Log::ELevel::VERB);
        CResourceDataPack pack;
        EXPECT_EQ(pack.OpenPack(Path("tiny.rpack").c_str(), 0), -2);
        EXPECT_TRUE(log.Contains(c.m_Message)) << log.Text();
    }

    // A part without a type is skipped, not refused.
    std::vector<uint8_t> bytes = OneResourcePack();
    bytes[56] = 255;
    WriteBytes(Path("tiny.rpack"), bytes);
    CResourceDataPack pack;
    ASSERT_EQ(pack.OpenPack(Path("tiny.rpack").c_str(), 0), 0);
    ASSERT_EQ(pack.LoadData(false), 0);
    RDPPartRequest req[1];
    req[0].m_TypeId = 16;
    testsupport::CLogCapture quiet(testsupport::FLogCapture::CONSOLE_ONLY);
    EXPECT_FALSE(pack.GetResources(&pack.m_Logical[0], req, 1));
}
