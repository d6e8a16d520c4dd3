// The pack builder: exact layout of what it writes, round trips through the
// reader in every storage mode and compression, reading packs back, and the
// comparison of resources.
#include "PackTestSupport.h"

#include <filesystem>

#include "vfsys/fs/NativeFile.h"

using namespace packtest;

namespace {

// The tables of a written pack, parsed from its bytes.
struct SParsed {
    RDPMainHeader m_Header;
    std::vector<RDPResourceTypeHeader> m_Types;
    std::vector<RDPResourceEntryHeader> m_Parts;
    std::vector<RDPLogicalResourceEntryHeader> m_Logical;
    std::vector<uint32_t> m_NameOffsets;
    std::string m_Names;
    size_t m_FileLength = 0;
};

SParsed Parse(const std::vector<uint8_t>& b)
{
    SParsed p{};
    p.m_FileLength = b.size();
    if (b.size() < 36)
        return p;
    std::memcpy(&p.m_Header, b.data(), 36);
    size_t at = 36;
    auto take = [&](auto& vec, uint32_t count) {
        vec.resize(count);
        std::memcpy(vec.data(), b.data() + at, count * sizeof(vec[0]));
        at += count * sizeof(vec[0]);
    };
    take(p.m_Types, p.m_Header.m_TypeCount);
    take(p.m_Parts, p.m_Header.m_PartCount);
    take(p.m_Logical, p.m_Header.m_LogicalCount);
    take(p.m_NameOffsets, p.m_Header.m_NameOffsetCount);
    p.m_Names.assign(reinterpret_cast<const char*>(b.data() + at), p.m_Header.m_NameBlockSize);
    return p;
}

class BuilderTest : public CPackTest {
protected:
    void SetUp() override
    {
        CPackTest::SetUp();
        m_Builder = CreateDataPackBuilder();
    }
    void TearDown() override
    {
        if (m_Builder != nullptr)
            m_Builder->Release();
        CPackTest::TearDown();
    }
    int32_t AddBytes(uint32_t type, const char* name, const std::vector<uint8_t>& data, uint8_t partFlags = 0)
    {
        // Parts of undeclared types are written without a type: declare it.
        if (m_Builder->FindType(type) == nullptr)
            m_Builder->SetTypeOnDemand(type, false);
        const int32_t r = m_Builder->AddLogicalResource(type, false);
        m_Builder->SetLogicalResourceName(r, name);
        m_Builder->AddPhysicalResource(r, type, const_cast<uint8_t*>(data.data()), uint32_t(data.size()), 0);
        m_Builder->PartAt(r, 0)->m_Header.m_PartFlags |= partFlags;
        return r;
    }
    SParsed WriteAndParse(const std::string& name)
    {
        EXPECT_EQ(m_Builder->Write(), 0);
        return Parse(ReadBytes(Path(name)));
    }

    CResourceDataPackBuilder* m_Builder = nullptr;
};

} // namespace

TEST_F(BuilderTest, NameThatEndsAnotherIsStoredOnce)
{
    m_Builder->Create(Path("names.rpack").c_str(), nullptr, nullptr, 0, 0);
    AddBytes(16, "rock", {1});
    AddBytes(16, "big_rock", {2});
    AddBytes(16, "big_rock", {3}); // same name again: shares all of it
    const SParsed p = WriteAndParse("names.rpack");
    EXPECT_EQ(p.m_Names, std::string("big_rock\0", 9));
    ASSERT_EQ(p.m_NameOffsets.size(), 3u);
    EXPECT_EQ(p.m_NameOffsets[0], 4u);
    EXPECT_EQ(p.m_NameOffsets[1], 0u);
    EXPECT_EQ(p.m_NameOffsets[2], 0u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(p.m_Logical[i].m_NameIndex, i);
}

TEST_F(BuilderTest, PerPartTypeIsPaddedToThePackAlignment)
{
    m_Builder->Create(Path("pad.rpack").c_str(), nullptr, nullptr, 0, 0);
    m_Builder->SetTypeStorage(34, ERDPStorage::UNCOMPRESSED_PART);
    m_Builder->SetTypeAlignment(34, 16);
    AddBytes(34, "a", Pattern(100, 1));
    AddBytes(34, "b", Pattern(2049, 2));
    const SParsed p = WriteAndParse("pad.rpack");
    ASSERT_EQ(p.m_Types.size(), 1u);
    const RDPResourceTypeHeader& t = p.m_Types[0];
    EXPECT_EQ(t.AlignmentLog2(), 11u);
    EXPECT_EQ(t.m_FileOffset, 2048u);
    EXPECT_EQ(p.m_Parts[0].m_Offset, 0u);
    EXPECT_EQ(p.m_Parts[0].m_Size, 2048u);
    EXPECT_EQ(p.m_Parts[1].m_Offset, 2048u);
    EXPECT_EQ(p.m_Parts[1].m_Size, 4096u);
    EXPECT_EQ(t.m_DataSize, 6144u);
    EXPECT_EQ(t.m_CompressedSize, 0u);
    EXPECT_EQ(p.m_FileLength, 2048u + 6144u);
}

TEST_F(BuilderTest, EqualBytesOfADataSharingTypeAreStoredOnce)
{
    m_Builder->Create(Path("dedupe.rpack").c_str(), nullptr, nullptr, FRDPBuilder::ZLIB_BEST, 0);
    m_Builder->SetTypeDedupe(16, true);
    AddBytes(16, "one", Pattern(300, 7));
    AddBytes(16, "two", Pattern(300, 7));
    AddBytes(16, "three", Pattern(300, 8));
    const SParsed p = WriteAndParse("dedupe.rpack");
    ASSERT_EQ(p.m_Parts.size(), 3u);
    EXPECT_EQ(p.m_Parts[1].m_PartFlags & RDPResourceEntryHeader::PART_SHARED, RDPResourceEntryHeader::PART_SHARED);
    EXPECT_EQ(p.m_Parts[1].m_Extra, 0u);
    EXPECT_EQ(p.m_Parts[1].m_Offset, p.m_Parts[0].m_Offset);
    EXPECT_EQ(p.m_Parts[1].m_Size, 300u);
    EXPECT_EQ(p.m_Parts[2].m_Offset, 304u); // 300 padded to the type's 16 bytes
    EXPECT_EQ(p.m_Types[0].m_ResourceCount, 2u);
    EXPECT_EQ(p.m_Types[0].m_DataSize, 304u + 304u);

    CResourceDataPack pack;
    ASSERT_EQ(pack.OpenPack(Path("dedupe.rpack").c_str(), 0), 0);
    ASSERT_EQ(pack.LoadData(false), 0);
    EXPECT_EQ(PartBytes(pack, pack.FindLogicalResource(16, "two"), 16), Pattern(300, 7));
}

TEST_F(BuilderTest, PlaceholderSurvivesWithoutBytes)
{
    m_Builder->Create(Path("ph.rpack").c_str(), nullptr, nullptr, 0, 0);
    m_Builder->SetTypeStorage(16, ERDPStorage::UNCOMPRESSED_TYPE);
    AddBytes(16, "first", Pattern(40, 1));
    const int32_t r = m_Builder->AddLogicalResource(16, false);
    m_Builder->SetLogicalResourceName(r, "holder");
    EXPECT_EQ(m_Builder->AddPhysicalResource(r, 16, nullptr, 0, FRDPData::BORROW | FRDPData::PLACEHOLDER), 0);
    AddBytes(16, "last", Pattern(40, 2));
    const SParsed p = WriteAndParse("ph.rpack");
    ASSERT_EQ(p.m_Logical.size(), 3u);
    ASSERT_EQ(p.m_Parts.size(), 3u);
    EXPECT_EQ(p.m_Parts[1].m_Offset, 0u);
    EXPECT_EQ(p.m_Parts[2].m_Offset, 48u); // right after the first part: the placeholder wrote nothing
    CResourceDataPack pack;
    EXPECT_EQ(pack.OpenPack(Path("ph.rpack").c_str(), 0), 0);
}

TEST_F(BuilderTest, OnDemandPartsFormTheTailOfTheFile)
{
    m_Builder->Create(Path("tail.rpack").c_str(), nullptr, nullptr, 0, 0);
    m_Builder->SetTypeStorage(16, ERDPStorage::UNCOMPRESSED_TYPE);
    m_Builder->SetTypeStorage(34, ERDPStorage::UNCOMPRESSED_PART);
    m_Builder->SetTypeOnDemand(34, true);
    m_Builder->SetTypeStorage(65, ERDPStorage::UNCOMPRESSED_PART);
    m_Builder->SetTypeOnDemand(65, true); // loses the bit: one of its parts is preloaded
    AddBytes(34, "mip0", Pattern(3000, 1), RDPResourceEntryHeader::PART_ONDEMAND);
    AddBytes(16, "mesh", Pattern(100, 2));
    AddBytes(65, "anim", Pattern(10, 4));
    AddBytes(34, "mip1", Pattern(10, 3), RDPResourceEntryHeader::PART_ONDEMAND);
    const SParsed p = WriteAndParse("tail.rpack");
    ASSERT_EQ(p.m_Types.size(), 3u);
    const RDPResourceTypeHeader& mips = p.m_Types[1];
    EXPECT_EQ(mips.TypeId(), 34u);
    EXPECT_TRUE(mips.IsOnDemand());
    EXPECT_FALSE(p.m_Types[2].IsOnDemand());
    EXPECT_EQ(mips.m_FileOffset, 0u);
    EXPECT_EQ(mips.AlignmentLog2(), 11u);
    // mesh block at 2048, anim at 4096: the tail starts at 6144, in logical order.
    EXPECT_EQ(p.m_Parts[0].m_Offset, 6144u);
    EXPECT_EQ(p.m_Parts[0].m_Size, 4096u);
    EXPECT_EQ(p.m_Parts[3].m_Offset, 6144u + 4096u);
    EXPECT_EQ(p.m_Parts[3].m_Size, 2048u);
    EXPECT_EQ(mips.m_DataSize, 6144u);
    EXPECT_EQ(p.m_FileLength, 6144u + 6144u);
}

TEST_F(BuilderTest, EmptyBuilderWritesOnlyOnRequest)
{
    m_Builder->Create(Path("empty.rpack").c_str(), nullptr, nullptr, 0, 0);
    const int32_t r = m_Builder->AddLogicalResource(16, false);
    m_Builder->AddPhysicalResource(r, 16, nullptr, 10, FRDPData::BORROW); // no data: dropped
    EXPECT_EQ(m_Builder->Write(), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("empty.rpack")));

    m_Builder->Create(Path("empty.rpack").c_str(), nullptr, nullptr, FRDPBuilder::WRITE_EMPTY, 0);
    EXPECT_EQ(m_Builder->Write(), 0);
    const std::vector<uint8_t> bytes = ReadBytes(Path("empty.rpack"));
    ASSERT_EQ(bytes.size(), 36u);
    for (size_t at = 12; at < 32; at += 4)
        EXPECT_EQ(Get32(bytes, at), 0u);
    CResourceDataPack pack;
    EXPECT_EQ(pack.OpenPack(Path("empty.rpack").c_str(), 0), 0);
    EXPECT_EQ(pack.LoadData(false), 0);
}

TEST_F(BuilderTest, FailedWriteLeavesNoFile)
{
    fstest::write_file(Path("bad.rpack"), "old content");
    m_Builder->Create(Path("bad.rpack").c_str(), nullptr, nullptr, 0, 0);
    m_Builder->SetTypeStorage(16, 5);
    AddBytes(16, "x", {1, 2, 3});
    EXPECT_EQ(m_Builder->Write(), -4);
    EXPECT_FALSE(std::filesystem::exists(Path("bad.rpack")));

    m_Builder->SetPath(Path("missing/folder/x.rpack").c_str());
    m_Builder->SetTypeStorage(16, 0);
    EXPECT_EQ(m_Builder->Write(), -1);
}

TEST_F(BuilderTest, ResourceTakesAtMostEightParts)
{
    m_Builder->Create(Path("eight.rpack").c_str(), nullptr, nullptr, 0, 0);
    m_Builder->SetTypeStorage(16, ERDPStorage::COMPRESSED_PART);
    const int32_t r = m_Builder->AddLogicalResource(16, false);
    uint8_t byte = 1;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m_Builder->AddPhysicalResource(r, 16, &byte, 1, 0), i);
    EXPECT_EQ(m_Builder->AddPhysicalResource(r, 16, &byte, 1, 0), -1);
    EXPECT_EQ(m_Builder->AddPhysicalResource(5, 16, &byte, 1, 0), -1);
    m_Builder->SetLogicalResourceName(r, "eight");
    const SParsed p = WriteAndParse("eight.rpack");
    EXPECT_EQ(p.m_Logical[0].m_Word & 0xFFFF, 8u);
    CResourceDataPack pack;
    ASSERT_EQ(pack.OpenPack(Path("eight.rpack").c_str(), 0), 0);
    EXPECT_EQ(pack.m_Logical[0].PartCount(), 8u);
}

TEST_F(BuilderTest, ErrorTexts)
{
    const std::pair<int32_t, const char*> cases[] = {
        {0, "No error - Okay"},
        {-1, "Cannot create pack file - check if file is not in use"},
        {-2, "Write error - check free disk space"},
        {-3, "Not enough disk space"},
        {-4, "Data compression error"},
        {-5, "Unsupported function"},
        {-6, "Cannot open pack file"},
        {-7, "Cannot read from file"},
        {5, "Unknown error '5'"},
        {-8, "Unknown error '-8'"},
    };
    for (const auto& c : cases) {
        ksl::string_base<char> text;
        m_Builder->ErrorText(text, c.first);
        EXPECT_STREQ(text.c_str(), c.second);
    }
}

TEST_F(BuilderTest, FindAndDataModes)
{
    m_Builder->Create(Path("find.rpack").c_str(), nullptr, nullptr, 0, 0);
    AddBytes(16, "Rock", {1});
    AddBytes(48, "rock", {2});
    AddBytes(16, "ROCK", {3});
    EXPECT_EQ(m_Builder->FindLogicalResource(16, "rock", 0), 0);
    EXPECT_EQ(m_Builder->FindLogicalResource(16, "rock", 1), 2);
    EXPECT_EQ(m_Builder->FindLogicalResource(0, "rock", 1), 1);
    EXPECT_EQ(m_Builder->FindLogicalResource(0, "rock", 3), -1);

    // Borrowed data stays the caller's; taken data is the builder's to free.
    static uint8_t borrowed[4] = {9, 9, 9, 9};
    uint8_t* taken = static_cast<uint8_t*>(std::malloc(4));
    const int32_t r = m_Builder->AddLogicalResource(16, true);
    m_Builder->AddPhysicalResource(r, 16, borrowed, 4, FRDPData::BORROW);
    m_Builder->AddPhysicalResource(r, 16, taken, 4, FRDPData::TAKE);
    EXPECT_EQ(m_Builder->PartData(r, 0), borrowed);
    EXPECT_EQ(m_Builder->PartData(r, 1), taken);
    m_Builder->Clear();
    EXPECT_EQ(borrowed[0], 9);
    EXPECT_EQ(m_Builder->GetLogicalResourceCount(), 0);
}

namespace {

struct SRoundTrip {
    uint32_t m_Storage;
    uint32_t m_Flags;
};

} // namespace

std::string RoundTripName(const ::testing::TestParamInfo<SRoundTrip>& info)
{
    static const char* const kModes[] = {"UT", "UR", "CT", "CR"};
    const uint32_t f = info.param.m_Flags;
    const char* method = (f & FRDPBuilder::ZLIB_FAST)   ? "zlib1"
                         : (f & FRDPBuilder::ZLIB_BEST) ? "zlib9"
                         : (f & FRDPBuilder::LZMA)      ? "lzma"
                                                        : "none";
    return std::string(kModes[info.param.m_Storage]) + "_" + method;
}

class BuilderRoundTrip : public BuilderTest, public ::testing::WithParamInterface<SRoundTrip> {};

TEST_P(BuilderRoundTrip, ReaderAndBuilderGetTheBytesBack)
{
    const SRoundTrip c = GetParam();
    const uint32_t sizes[] = {1, 0, 16, 2047, 2048, 2049, 40000, 70000};
    auto fill = [&](CResourceDataPackBuilder* b, const std::string& path) {
        b->Create(path.c_str(), nullptr, nullptr, c.m_Flags, 0);
        b->SetTypeStorage(16, c.m_Storage);
        b->SetTypeStorage(17, c.m_Storage);
        b->SetTypeDedupe(16, true);
        for (uint32_t i = 0; i < 8; ++i) {
            const int32_t r = b->AddLogicalResource(16, i % 2 == 0);
            b->SetLogicalResourceName(r, ("res_" + std::to_string(i)).c_str());
            const std::vector<uint8_t> a = Pattern(sizes[i], i);
            const std::vector<uint8_t> f = Pattern(sizes[7 - i] / 3 + 1, 100 + i);
            b->AddPhysicalResource(r, 16, const_cast<uint8_t*>(a.data()), uint32_t(a.size()), 0);
            b->AddPhysicalResource(r, 17, const_cast<uint8_t*>(f.data()), uint32_t(f.size()), 0);
        }
        // A copy of res_3's first part: shared where the type shares data.
        const std::vector<uint8_t> again = Pattern(sizes[3], 3);
        b->AddResource(16, "again", again.data(), uint32_t(again.size()), false, nullptr);
    };
    const std::string path = Path("rt.rpack");
    fill(m_Builder, path);
    ASSERT_EQ(m_Builder->Write(), 0);

    CResourceDataPack pack;
    ASSERT_EQ(pack.OpenPack(path.c_str(), 0), 0);
    ASSERT_EQ(pack.LoadData(true), 0);
    EXPECT_EQ(m_Runtime.m_Loaded, 1);
    for (uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const RDPLogicalResource* l = pack.FindLogicalResource(16, ("RES_" + std::to_string(i)).c_str());
        ASSERT_NE(l, nullptr);
        std::vector<uint8_t> got = PartBytes(pack, l, 16);
        const std::vector<uint8_t> want = Pattern(sizes[i], i);
        if (sizes[i] == 0)
            continue; // a part of size 0 has no bytes to compare
        ASSERT_GE(got.size(), want.size());
        got.resize(want.size()); // per-part storage pads its sizes
        EXPECT_EQ(got, want);
        std::vector<uint8_t> fix = PartBytes(pack, l, 17);
        const std::vector<uint8_t> fixWant = Pattern(sizes[7 - i] / 3 + 1, 100 + i);
        ASSERT_GE(fix.size(), fixWant.size());
        fix.resize(fixWant.size());
        EXPECT_EQ(fix, fixWant);
        EXPECT_EQ((l->m_Word & RDPLogicalResource::COMPILER) != 0, i % 2 == 0);
    }
    std::vector<uint8_t> again = PartBytes(pack, pack.FindLogicalResource(16, "again"), 16);
    ASSERT_GE(again.size(), size_t(sizes[3]));
    again.resize(sizes[3]);
    EXPECT_EQ(again, Pattern(sizes[3], 3));

    // Read back into a builder: every part's bytes come out of the file again.
    CResourceDataPackBuilder* read = CreateDataPackBuilder();
    fs::file_native file;
    ASSERT_EQ(read->Open(path.c_str(), &file), 0);
    EXPECT_EQ(read->LoadTypeData(16, &file), 0);
    EXPECT_EQ(read->LoadTypeData(17, &file), 0);
    EXPECT_EQ(read->LoadTypeData(48, &file), -5);
    ASSERT_EQ(read->GetLogicalResourceCount(), 9);
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(read->LogicalResourceName(i), ("res_" + std::to_string(i)).c_str());
        const uint8_t* data = read->PartData(i, 0);
        if (sizes[i] == 0)
            continue;
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(data, data + sizes[i]), Pattern(sizes[i], uint32_t(i)));
    }
    uint8_t* block = nullptr;
    const uint32_t size = read->GetTypeData(17, &file, &block);
    if (c.m_Storage == ERDPStorage::UNCOMPRESSED_TYPE || c.m_Storage == ERDPStorage::COMPRESSED_TYPE) {
        EXPECT_NE(block, nullptr);
        EXPECT_GT(size, 0u);
    }
    else {
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(size, 0u);
        uint8_t* part = read->GetPartData(2, 0, &file);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(part, part + sizes[2]), Pattern(sizes[2], 2));
        std::free(part);
    }
    std::free(block);
    read->Release();
}

INSTANTIATE_TEST_SUITE_P(StorageAndCompression, BuilderRoundTrip,
                         ::testing::Values(SRoundTrip{0, 0}, SRoundTrip{1, 0}, SRoundTrip{2, 0}, SRoundTrip{3, 0},
                                           SRoundTrip{0, FRDPBuilder::ZLIB_FAST}, SRoundTrip{1, FRDPBuilder::ZLIB_FAST},
                                           SRoundTrip{2, FRDPBuilder::ZLIB_BEST}, SRoundTrip{3, FRDPBuilder::ZLIB_BEST},
                                           SRoundTrip{2, FRDPBuilder::ZLIB_FAST}, SRoundTrip{3, FRDPBuilder::ZLIB_FAST},
                                           SRoundTrip{2, FRDPBuilder::LZMA}, SRoundTrip{3, FRDPBuilder::LZMA},
                                           SRoundTrip{0, FRDPBuilder::LZMA}, SRoundTrip{1, FRDPBuilder::LZMA}),
                         RoundTripName);

TEST_F(BuilderTest, ComparisonNamesTheFirstDifference)
{
    CResourceDataPackBuilder* other = CreateDataPackBuilder();
    auto setup = [](CResourceDataPackBuilder* b) {
        b->Create("", nullptr, nullptr, 0, 0);
        b->SetTypeStorage(16, 0);
        b->SetTypeStorage(17, 0);
    };
    setup(m_Builder);
    setup(other);
    struct SCase {
        const char* m_Name;
        uint32_t m_TypeB;
        uint32_t m_SizeB;
        uint8_t m_PriorityB;
        uint8_t m_ByteB;
        int m_PartsB;
        const char* m_Text;
    };
    const SCase cases[] = {
        {"equal", 16, 1200, 0, 1, 1, ""},
        {"part count", 16, 1200, 0, 1, 2, "<number of sub-resources is different: 1 -> 2>"},
        {"type", 17, 1200, 0, 1, 1, "<type changed: Mesh -> MeshFixups>"},
        {"priority", 16, 1200, 5 << 1, 1, 1, "<streaming priority changed: 0 -> -1 (of Mesh)>"},
        {"size", 16, 1234567, 0, 1, 1, "<size changed: 1,200 -> 1,234,567 (of Mesh)>"},
        {"content", 16, 1200, 0, 2, 1, "<content changed in Mesh>"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        const std::vector<uint8_t> a(1200, 1);
        const std::vector<uint8_t> b(c.m_SizeB, c.m_ByteB);
        const int32_t ra = m_Builder->AddLogicalResource(16, false);
        m_Builder->AddPhysicalResource(ra, 16, const_cast<uint8_t*>(a.data()), 1200, 0);
        const int32_t rb = other->AddLogicalResource(c.m_TypeB, false);
        for (int i = 0; i < c.m_PartsB; ++i)
            other->AddPhysicalResource(rb, c.m_TypeB, const_cast<uint8_t*>(b.data()), uint32_t(b.size()), 0);
        SRDPBuilderPart* pa = m_Builder->PartAt(ra, 0);
        SRDPBuilderPart* pb = other->PartAt(rb, 0);
        pa->m_Header.m_TypeIndex = 0;
        pb->m_Header.m_TypeIndex = c.m_TypeB == 16 ? 0 : 1;
        pb->m_Header.m_PartFlags = c.m_PriorityB;
        ksl::string_base<char> text;
        EXPECT_EQ(AreRpackResourcesEqual(m_Builder, m_Builder->LogicalResourceAt(ra), other,
                                         other->LogicalResourceAt(rb), &text),
                  c.m_Text[0] == '\0');
        EXPECT_STREQ(text.c_str(), c.m_Text);
    }
    EXPECT_FALSE(AreRpackResourcesEqual(m_Builder, nullptr, other, other->LogicalResourceAt(0), nullptr));
    other->Release();
}

TEST_F(BuilderTest, BigEndianPackIsReadBackByTheBuilderOnly)
{
    m_Builder->Create(Path("be.rpack").c_str(), nullptr, nullptr, FRDPBuilder::BIG_ENDIAN_OUT, 0);
    AddBytes(16, "swapped", Pattern(100, 1));
    AddBytes(16, "second", Pattern(50, 2));
    ASSERT_EQ(m_Builder->Write(), 0);
    const std::vector<uint8_t> bytes = ReadBytes(Path("be.rpack"));
    EXPECT_EQ(bytes[3], 'B');
    EXPECT_EQ(Get32(bytes, 4), 0x01000000u);
    CResourceDataPack pack;
    EXPECT_EQ(pack.OpenPack(Path("be.rpack").c_str(), 0), -2);
    CResourceDataPackBuilder* read = CreateDataPackBuilder();
    fs::file_native file;
    ASSERT_EQ(read->Open(Path("be.rpack").c_str(), &file), 0);
    ASSERT_EQ(read->GetLogicalResourceCount(), 2);
    EXPECT_STREQ(read->LogicalResourceName(1), "second");
    EXPECT_EQ(read->GetHeader()->m_PartCount, 2u);
    read->Release();
}

TEST_F(BuilderTest, ProgressReportsStagesInOrder)
{
    std::vector<int32_t> stages;
    auto callback = [](void* user, int32_t stage, uintptr_t) {
        static_cast<std::vector<int32_t>*>(user)->push_back(stage);
    };
    m_Builder->Create(Path("progress.rpack").c_str(), callback, &stages, 0, 0);
    m_Builder->SetTypeStorage(16, ERDPStorage::COMPRESSED_PART);
    AddBytes(16, "a", Pattern(10, 1));
    ASSERT_EQ(m_Builder->Write(), 0);
    const std::vector<int32_t> expected = {0, 0, 4, 5, 1, 3, 2};
    EXPECT_EQ(stages, expected);
}

TEST_F(BuilderTest, OpenRefusesDamagedTables)
{
    struct SCase {
        const char* m_Name;
        size_t m_At;
        uint32_t m_Value;
        size_t m_Length;
        int32_t m_Code;
    };
    const SCase cases[] = {
        {"not a pack", 0, 0x12345678, 0, -4},        {"short header", 0, 0x4C365052, 20, -7},
        {"counts past the file", 12, 100000, 0, -7}, {"name offset past the block", 84, 5, 0, -7},
        {"first part past the parts", 80, 3, 0, -7},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        std::vector<uint8_t> bytes = OneResourcePack();
        Set32(bytes, c.m_At, c.m_Value);
        if (c.m_Length != 0)
            bytes.resize(c.m_Length);
        WriteBytes(Path("damaged.rpack"), bytes);
        fs::file_native file;
        EXPECT_EQ(m_Builder->Open(Path("damaged.rpack").c_str(), &file), c.m_Code);
    }
    fs::file_native file;
    EXPECT_EQ(m_Builder->Open(Path("none.rpack").c_str(), &file), -6);
}
