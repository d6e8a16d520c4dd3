// The pack reader: header checks and their messages, a pack written by hand
// byte for byte, requests, loads of single parts and failed reads.
#include "PackTestSupport.h"

#include <filesystem>
#include <unistd.h>

#include "LogCapture.h"
#include "enginecore/resources/ResourceDataPackDll.h"

using namespace packtest;


class ResourceDataPackTest : public CPackTest {};

TEST_F(ResourceDataPackTest, ReadsAPackWrittenByHand)
{
    WriteBytes(Path("rock.rpack"), OneResourcePack());
    CResourceDataPack pack;
    ASSERT_EQ(pack.OpenPack(Path("rock.rpack").c_str(), 0), 0);
    ASSERT_EQ(pack.m_Logical.size(), 1u);
    EXPECT_STREQ(pack.NameAt(pack.m_Logical[0].m_NameIndex), "rock");
    EXPECT_EQ(pack.m_State & 0xFFFFFF, 16u);
    ASSERT_EQ(pack.LoadData(true), 0);
    EXPECT_EQ(m_Runtime.m_Loaded, 1);
    const RDPLogicalResource* l = pack.FindLogicalResource(16, "ROCK");
    ASSERT_NE(l, nullptr);
    const std::vector<uint8_t> data = PartBytes(pack, l, 16);
    EXPECT_EQ(std::string(data.begin(), data.end()), "hello");
    EXPECT_STREQ(pack.GetPhysicalResourceParentName(&pack.m_Parts[0]), "rock");
}

TEST_F(ResourceDataPackTest, BuilderWritesTheHandMadeBytes)
{
    CResourceDataPackBuilder* b = CreateDataPackBuilder();
    ASSERT_EQ(b->Create(Path("built.rpack").c_str(), nullptr, nullptr, 0, 16), 0);
    b->SetTypeStorage(16, ERDPStorage::UNCOMPRESSED_TYPE);
    b->AddResource(16, "rock", "hello", 5, false, nullptr);
    ASSERT_EQ(b->Write(), 0);
    b->Release();
    EXPECT_EQ(ReadBytes(Path("built.rpack")), OneResourcePack());
}

TEST_F(ResourceDataPackTest, HeaderChecksAndTheirMessages)
{
    struct SCase {
        const char* m_Name;
        size_t m_At;
        uint32_t m_Value;
        size_t m_Length; // 0: keep
        int32_t m_Code;
        const char* m_Message;
    };
    const SCase cases[] = {
        {"short header", 0, 0x364C5052, 10, -3, "Read error"},
        {"magic", 0, 0x4C355052, 0, -2, "version=53, platform=PC"},
        {"big-endian letter", 0, 0x42365052, 0, -2, "version=54, platform=Xbox/PS3"},
        {"version 2", 4, 2, 0, -2, "Invalid file version while processing"},
        {"mesh version 14 in variant 0", 36 + 18, 0x0004000E, 0, -2, "version=14, expected version=15, type _MESH_"},
        {"alignment not a power of two", 32, 24, 0, -2, "Invalid pack alignment 24"},
        {"alignment 0 in its low 24 bits", 32, 0x01000000, 0, -2, "Invalid pack alignment 0"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        std::vector<uint8_t> bytes = OneResourcePack();
        if (c.m_At == 36 + 18) {
            bytes[36 + 18] = uint8_t(c.m_Value);
            bytes[36 + 19] = 0;
        }
        else {
            Set32(bytes, c.m_At, c.m_Value);
        }
        if (c.m_Length != 0)
            bytes.resize(c.m_Length);
        WriteBytes(Path("case.rpack"), bytes);
        testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::STRIP_CR,
                                     "ResPack", Log::ELevel::VERB);
        CResourceDataPack pack;
        EXPECT_EQ(pack.OpenPack(Path("case.rpack").c_str(), 0), c.m_Code);
        EXPECT_TRUE(log.Contains(c.m_Message)) << log.Text();
    }
}

TEST_F(ResourceDataPackTest, VariantFourTakesTheSecondVersionColumn)
{
    std::vector<uint8_t> bytes = OneResourcePack();
    Set32(bytes, 8, 4u << 28);
    bytes[36 + 18] = 14;
    WriteBytes(Path("v4.rpack"), bytes);
    CResourceDataPack pack;
    EXPECT_EQ(pack.OpenPack(Path("v4.rpack").c_str(), 0), 0);
}

TEST_F(ResourceDataPackTest, MissingFileAndTooBigFileAreRefused)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "ResPack", Log::ELevel::VERB);
    CResourceDataPack missing;
    EXPECT_EQ(missing.OpenPack(Path("none.rpack").c_str(), 0), -1);
    EXPECT_TRUE(log.Contains("Cannot open resource data pack using location"));

    // A sparse file of 4 GiB: refused with an error instead of ending the process.
    WriteBytes(Path("big.rpack"), OneResourcePack());
    ASSERT_EQ(::truncate(Path("big.rpack").c_str(), int64_t(1) << 32), 0);
    CResourceDataPack big;
    EXPECT_EQ(big.OpenPack(Path("big.rpack").c_str(), 0), -2);
    EXPECT_TRUE(log.Contains("RPACK is too big, code does not support such big files"));
}

TEST_F(ResourceDataPackTest, LogicalWordWithPartCountZeroReadsAsEightParts)
{
    RDPLogicalResourceEntryHeader file{0x00100000u | (1u << 24) | (1u << 29) | (1u << 31), 0x12345, 7};
    const RDPLogicalResource m = RDPToMemoryLogical(file);
    EXPECT_EQ(m.PartCount(), 8u);
    EXPECT_EQ(m.FirstPart(), 7u);
    EXPECT_EQ(m.TypeId(), 0x10u);
    EXPECT_EQ(m.m_NameIndex, 0x2345);
    EXPECT_EQ(m.m_Word & (RDPLogicalResource::COMPILER | RDPLogicalResource::HIDDEN | RDPLogicalResource::TEXTURE),
              RDPLogicalResource::COMPILER | RDPLogicalResource::HIDDEN);
}

namespace {

// Two resources; "pair" has two parts of type 16 and one of type 17.
std::string BuildRequestPack(const std::string& path, uint32_t storage)
{
    CResourceDataPackBuilder* b = CreateDataPackBuilder();
    b->Create(path.c_str(), nullptr, nullptr, FRDPBuilder::ZLIB_FAST, 0);
    b->SetTypeStorage(16, storage);
    b->SetTypeStorage(17, storage);
    const int32_t r = b->AddLogicalResource(16, false);
    b->SetLogicalResourceName(r, "pair");
    b->AddPhysicalResource(r, 16, const_cast<char*>("first"), 5, 0);
    b->AddPhysicalResource(r, 17, const_cast<char*>("fixup"), 5, 0);
    b->AddPhysicalResource(r, 16, const_cast<char*>("second"), 6, 0);
    b->AddResource(16, "single", "only", 4, false, nullptr);
    const int32_t rc = b->Write();
    b->Release();
    return rc == 0 ? path : std::string();
}

} // namespace

TEST_F(ResourceDataPackTest, RequestsOfOneTypeTakeTheResourcesPartsInOrder)
{
    ASSERT_FALSE(BuildRequestPack(Path("req.rpack"), ERDPStorage::COMPRESSED_PART).empty());
    CResourceDataPack pack;
    ASSERT_EQ(pack.OpenPack(Path("req.rpack").c_str(), 0), 0);
    ASSERT_EQ(pack.LoadData(false), 0);
    const RDPLogicalResource* l = pack.FindLogicalResource(16, "pair");
    ASSERT_NE(l, nullptr);
    RDPPartRequest req[4];
    req[0].m_TypeId = 16;
    req[1].m_TypeId = 16;
    req[2].m_TypeId = 17;
    req[3].m_TypeId = 48; // not in the resource
    req[3].m_Optional = 1;
    EXPECT_TRUE(pack.GetResources(l, req, 4));
    EXPECT_EQ(std::string(static_cast<char*>(req[0].m_Data), req[0].m_Size), "first");
    EXPECT_EQ(std::string(static_cast<char*>(req[1].m_Data), req[1].m_Size), "second");
    EXPECT_EQ(std::string(static_cast<char*>(req[2].m_Data), req[2].m_Size), "fixup");
    EXPECT_EQ(req[3].m_Data, nullptr);

    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "ResPack", Log::ELevel::VERB);
    RDPPartRequest missing[1];
    missing[0].m_TypeId = 48;
    EXPECT_FALSE(pack.GetResources(l, missing, 1));
    EXPECT_TRUE(log.Contains("resource's mandatory data are missing in resource pack for type _MATERIAL_."));

    ASSERT_NE(pack.FindPartOfType(l, 16, 1), nullptr);
    EXPECT_EQ(pack.FindPartOfType(l, 16, 1)->m_Header.m_Size, 6u);
    EXPECT_EQ(pack.FindPartOfType(l, 16, 2), nullptr);
}

TEST_F(ResourceDataPackTest, OnDemandPartsLoadOneByOne)
{
    CResourceDataPackBuilder* b = CreateDataPackBuilder();
    b->Create(Path("od.rpack").c_str(), nullptr, nullptr, FRDPBuilder::LZMA, 0);
    for (uint32_t storage : {ERDPStorage::UNCOMPRESSED_PART, ERDPStorage::COMPRESSED_PART}) {
        const uint32_t type = storage == ERDPStorage::UNCOMPRESSED_PART ? 34 : 65;
        b->SetTypeStorage(type, storage);
        b->SetTypeOnDemand(type, true);
        const std::vector<uint8_t> data = Pattern(5000 + type, type);
        const int32_t r = b->AddLogicalResource(type, false);
        b->SetLogicalResourceName(r, type == 34 ? "mips" : "stream");
        b->AddPhysicalResource(r, type, const_cast<uint8_t*>(data.data()), uint32_t(data.size()), 0);
        b->PartAt(r, 0)->m_Header.m_PartFlags |= RDPResourceEntryHeader::PART_ONDEMAND;
    }
    ASSERT_EQ(b->Write(), 0);
    b->Release();

    CResourceDataPack pack;
    ASSERT_EQ(pack.OpenPack(Path("od.rpack").c_str(), 0), 0);
    EXPECT_NE(pack.m_State & CResourceDataPack::STATE_KEEP_OPEN, 0u);
    ASSERT_EQ(pack.LoadData(false), 0);
    EXPECT_EQ(m_Runtime.m_Allocations, 0); // nothing preloaded
    for (uint32_t type : {34u, 65u}) {
        const RDPLogicalResource* l = pack.FindLogicalResource(type, type == 34 ? "mips" : "stream");
        ASSERT_NE(l, nullptr);
        CResourceDataPack::SPart* part = pack.FindPartOfType(l, type, 0);
        ASSERT_NE(part, nullptr);
        uint32_t checksum = 1;
        ASSERT_EQ(pack.LoadResourcePart(part, nullptr, &checksum, 0, 0), 0);
        const std::vector<uint8_t> expected = Pattern(5000 + type, type);
        uint32_t size = 0;
        const uint8_t* p = static_cast<const uint8_t*>(pack.GetResourceMemoryPtr(part, &size));
        ASSERT_NE(p, nullptr);
        ASSERT_GE(size, expected.size());
        EXPECT_EQ(std::vector<uint8_t>(p, p + expected.size()), expected);
    }
    // A file position past 32 bits cannot be read.
    CResourceDataPack::SPart* part = &pack.m_Parts[0];
    uint8_t sink[16];
    EXPECT_EQ(pack.LoadResourcePart(part, sink, nullptr, 0xFFFFFFF0u, 16), -3);
}

TEST_F(ResourceDataPackTest, BuilderInformationIsNeverPreloaded)
{
    CResourceDataPackBuilder* b = CreateDataPackBuilder();
    b->Create(Path("info.rpack").c_str(), nullptr, nullptr, 0, 0);
    b->SetTypeStorage(255, ERDPStorage::UNCOMPRESSED_TYPE);
    b->SetTypeStorage(16, ERDPStorage::COMPRESSED_TYPE);
    b->AddResource(255, "builder", "compiler info", 13, false, nullptr);
    b->AddResource(16, "mesh", "mesh data", 9, false, nullptr);
    ASSERT_EQ(b->Write(), 0);
    b->Release();
    CResourceDataPack pack;
    ASSERT_EQ(pack.OpenPack(Path("info.rpack").c_str(), 0), 0);
    ASSERT_EQ(pack.LoadData(false), 0);
    EXPECT_TRUE(PartBytes(pack, pack.FindLogicalResource(255, "builder"), 255).empty());
    EXPECT_EQ(PartBytes(pack, pack.FindLogicalResource(16, "mesh"), 16).size(), 9u);
    // No other on-demand type: the files need not stay open.
    EXPECT_EQ(pack.m_State & CResourceDataPack::STATE_KEEP_OPEN, 0u);
}

TEST_F(ResourceDataPackTest, ShortReadsAndDamagedStreamsFailTheLoad)
{
    for (uint32_t storage : {ERDPStorage::UNCOMPRESSED_TYPE, ERDPStorage::COMPRESSED_TYPE,
                             ERDPStorage::UNCOMPRESSED_PART, ERDPStorage::COMPRESSED_PART}) {
        SCOPED_TRACE(storage);
        const std::string path = Path("short.rpack");
        ASSERT_FALSE(BuildRequestPack(path, storage).empty());
        CResourceDataPack pack;
        ASSERT_EQ(pack.OpenPack(path.c_str(), 0), 0);
        // The file shrinks between opening and loading: the queued reads come short.
        ASSERT_EQ(::truncate(path.c_str(), int64_t(pack.m_Types[0].m_Header.m_FileOffset) + 1), 0);
        testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "ResPack", Log::ELevel::VERB);
        EXPECT_EQ(pack.LoadData(true), -3);
        EXPECT_TRUE(log.Contains("RPACK load broken: read error."));
        ASSERT_FALSE(m_Runtime.m_Failures.empty());
        EXPECT_EQ(m_Runtime.m_Failures.back(), -3);
    }

    // A stream that ends before the part's size: everything read and
    // decoded, bytes still missing; the load must end, not wait for input.
    const std::string path = Path("cut.rpack");
    ASSERT_FALSE(BuildRequestPack(path, ERDPStorage::COMPRESSED_PART).empty());
    std::vector<uint8_t> bytes = ReadBytes(path);
    const size_t partTable = 36 + 20 * Get32(bytes, 16);
    Set32(bytes, partTable + 8, 2000); // "first" decodes to 5 bytes
    WriteBytes(path, bytes);
    CResourceDataPack pack;
    ASSERT_EQ(pack.OpenPack(path.c_str(), 0), 0);
    EXPECT_EQ(pack.LoadData(false), -3);
}

TEST_F(ResourceDataPackTest, RefusedMemoryLeavesPartsUnreadOrFailsTheType)
{
    ASSERT_FALSE(BuildRequestPack(Path("mem.rpack"), ERDPStorage::UNCOMPRESSED_PART).empty());
    m_Runtime.m_Refused = {17};
    {
        CResourceDataPack pack;
        ASSERT_EQ(pack.OpenPack(Path("mem.rpack").c_str(), 0), 0);
        ASSERT_EQ(pack.LoadData(false), 0);
        const RDPLogicalResource* l = pack.FindLogicalResource(16, "pair");
        EXPECT_EQ(PartBytes(pack, l, 16).size(), 2048u); // padded size of mode 1
        EXPECT_TRUE(PartBytes(pack, l, 17).empty());
    }
    ASSERT_FALSE(BuildRequestPack(Path("mem2.rpack"), ERDPStorage::COMPRESSED_TYPE).empty());
    CResourceDataPack pack;
    ASSERT_EQ(pack.OpenPack(Path("mem2.rpack").c_str(), 0), 0);
    ASSERT_EQ(pack.LoadData(false), 0);
    const RDPLogicalResource* l = pack.FindLogicalResource(16, "pair");
    EXPECT_EQ(PartBytes(pack, l, 16).size(), 5u);
    EXPECT_TRUE(PartBytes(pack, l, 17).empty());
}

TEST_F(ResourceDataPackTest, MemoryIsGivenBackAndReportLists)
{
    ASSERT_FALSE(BuildRequestPack(Path("free.rpack"), ERDPStorage::UNCOMPRESSED_PART).empty());
    {
        CResourceDataPack pack;
        ASSERT_EQ(pack.OpenPack(Path("free.rpack").c_str(), 0), 0);
        ASSERT_EQ(pack.LoadData(false), 0);
        EXPECT_EQ(m_Runtime.m_Packs, 1);
        testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "ResPack", Log::ELevel::DEBG);
        EXPECT_GT(pack.CalcMemoryUsage(), sizeof(CResourceDataPack));
        EXPECT_TRUE(log.Contains("compression:U/R")) << log.Text();
        EXPECT_TRUE(log.Contains("_MESH_FIXUPS_"));
    }
    EXPECT_EQ(m_Runtime.m_Packs, 0);
    EXPECT_EQ(m_Runtime.m_Allocations, m_Runtime.m_Frees);
}

TEST_F(ResourceDataPackTest, ToolViewAnswersForTheLastOpenedPack)
{
    ASSERT_FALSE(BuildRequestPack(Path("a.rpack"), ERDPStorage::COMPRESSED_TYPE).empty());
    CResourceDataPackDll* view = CResourceDataPackDll::CreateResourceDataPackDll();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->Open(Path("missing.rpack").c_str()));
    EXPECT_EQ(view->GetLogicalResourceCount(), 0);
    ASSERT_TRUE(view->Open(Path("a.rpack").c_str()));
    ASSERT_TRUE(view->LoadData());
    ASSERT_EQ(view->GetLogicalResourceCount(), 2);
    const RDPLogicalResource* l = view->LogicalResourceAt(0);
    EXPECT_STREQ(view->GetLogicalResourceName(l), "pair");
    const RDPResourceEntryHeader* part = view->PartAt(l, 2);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(view->GetPartTypeId(part), 16);
    uint32_t size = 0;
    const char* data = static_cast<const char*>(view->GetPartMemory(part, &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, size), "second");
    // Out of range indices and foreign records give nothing.
    EXPECT_EQ(view->PartAt(l, 3), nullptr);
    EXPECT_EQ(view->LogicalResourceAt(2), nullptr);
    RDPResourceEntryHeader foreign{};
    EXPECT_EQ(view->GetPartTypeId(&foreign), -1);
    EXPECT_EQ(view->GetPartMemory(&foreign, &size), nullptr);
    EXPECT_STREQ(view->GetLogicalResourceName(nullptr), "");

    CResourceDataPackBuilder* b = CreateDataPackBuilder();
    b->Create(Path("b.rpack").c_str(), nullptr, nullptr, 0, 0);
    b->SetTypeStorage(48, ERDPStorage::COMPRESSED_TYPE);
    b->AddResource(48, "material", "m", 1, false, nullptr);
    ASSERT_EQ(b->Write(), 0);
    b->Release();
    ASSERT_TRUE(view->Open(Path("b.rpack").c_str()));
    EXPECT_EQ(view->GetLogicalResourceCount(), 1);
    view->Release();
}
