// Patch packs: which files are looked up, and how a patch's resources
// replace, remove and add resources of the base pack.
#include "PackTestSupport.h"

#include "LogCapture.h"

using namespace packtest;

namespace {

struct SRes {
    uint32_t m_Type;
    std::string m_Name;
    std::string m_Bytes; // empty: one part of size 0
};

bool BuildPack(const std::string& path, const std::vector<SRes>& resources, uint32_t meshStorage,
               uint32_t textureStorage, uint32_t flags = FRDPBuilder::ZLIB_FAST)
{
    CResourceDataPackBuilder* b = CreateDataPackBuilder();
    b->Create(path.c_str(), nullptr, nullptr, flags, 0);
    b->SetTypeStorage(16, meshStorage);
    b->SetTypeDedupe(16, true);
    b->SetTypeStorage(34, textureStorage);
    for (const SRes& r : resources) {
        if (b->FindType(r.m_Type) == nullptr)
            b->SetTypeStorage(r.m_Type, ERDPStorage::COMPRESSED_TYPE);
        const int32_t i = b->AddLogicalResource(r.m_Type, false);
        b->SetLogicalResourceName(i, r.m_Name.c_str());
        b->AddPhysicalResource(i, r.m_Type, const_cast<char*>(r.m_Bytes.data()), uint32_t(r.m_Bytes.size()), 0);
    }
    const int32_t rc = b->Write();
    b->Release();
    return rc == 0;
}

std::string Text(CResourceDataPack& pack, uint32_t type, const char* name)
{
    const RDPLogicalResource* l = pack.FindLogicalResource(type, name);
    if (l == nullptr)
        return "<none>";
    const std::vector<uint8_t> bytes = PartBytes(pack, l, int32_t(type));
    std::string s(bytes.begin(), bytes.end());
    return s.substr(0, s.find('\0')); // per-part storage pads with zeros
}

const std::vector<SRes> kBase = {
    {16, "alpha", "base-alpha"}, {16, "Beta", "base-beta"}, {16, "gamma", "base-gamma"}, {34, "tex", "base-tex"}};
const std::vector<SRes> kPatch = {
    {16, "BETA", "patch-beta"}, {16, "gamma", ""}, {16, "delta", "patch-delta"}, {34, "tex", "patch-tex"}};

} // namespace

class PatchPackTest : public CPackTest, public ::testing::WithParamInterface<std::pair<uint32_t, uint32_t>> {};

TEST_P(PatchPackTest, PatchReplacesRemovesAndAdds)
{
    const auto [mesh, texture] = GetParam();
    ASSERT_TRUE(BuildPack(Path("ruzavarur_ed.rpack"), kBase, mesh, texture));
    ASSERT_TRUE(BuildPack(Path("ruzavarur_ed.rpacz"), kPatch, mesh, texture));
    CResourceDataPack pack;
    ASSERT_EQ(pack.OpenPack(Path("ruzavarur_ed.rpack").c_str(), 0), 0);
    ASSERT_NE(pack.m_Patch, nullptr);
    // (4 base - 3 replaced or removed) + 3 patch resources with data, in patch order.
    ASSERT_EQ(pack.m_Logical.size(), 4u);
    const char* const order[] = {"alpha", "BETA", "delta", "tex"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(pack.NameAt(pack.m_Logical[i].m_NameIndex), order[i]);
        EXPECT_EQ((pack.m_Logical[i].m_Word & RDPLogicalResource::FROM_PATCH) != 0, i != 0);
    }
    // The replaced base parts are dead.
    EXPECT_EQ(pack.m_Parts[1].m_Header.m_Offset, 0xFFFFFFFFu);
    EXPECT_EQ(pack.m_Parts[1].m_Header.m_TypeIndex, 255);
    ASSERT_EQ(pack.LoadData(false), 0);
    EXPECT_EQ(Text(pack, 16, "alpha"), "base-alpha");
    EXPECT_EQ(Text(pack, 16, "beta"), "patch-beta");
    EXPECT_EQ(Text(pack, 16, "gamma"), "<none>");
    EXPECT_EQ(Text(pack, 16, "delta"), "patch-delta");
    EXPECT_EQ(Text(pack, 34, "tex"), "patch-tex");

    // The streamer's path reads patch parts from the patch file too.
    CResourceDataPack::SPart* part = pack.FindPartOfType(pack.FindLogicalResource(34, "tex"), 34, 0);
    ASSERT_NE(part, nullptr);
    std::vector<char> buffer(part->m_Header.m_Size + 16);
    if (texture & 1) {
        ASSERT_EQ(pack.LoadResourcePart(part, buffer.data(), nullptr, 0, 0), 0);
        EXPECT_STREQ(buffer.data(), "patch-tex");
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, PatchPackTest,
                         ::testing::Values(std::make_pair(0u, 1u), std::make_pair(2u, 3u), std::make_pair(2u, 1u),
                                           std::make_pair(0u, 3u)));

class PatchLookupTest : public CPackTest {};

TEST_F(PatchLookupTest, WhichFilesAreRead)
{
    const std::vector<SRes> rpaco = {{16, "alpha", "rpaco-alpha"}, {34, "tex", "rpaco-tex"}};
    struct SCase {
        const char* m_Name;
        bool m_Patch;
        bool m_Rpaco;
        const char* m_Alpha;
        const char* m_Beta;
    };
    const SCase cases[] = {
        {"ruzavarur_ed", true, true, "rpaco-alpha", "patch-beta"},
        {"ruzavarur_ed", true, false, "base-alpha", "patch-beta"},
        {"ruzavarur_ed", false, true, "base-alpha", "base-beta"},
        {"Wasteland_Final_PC", true, false, "base-alpha", "patch-beta"},
        {"other", true, true, "base-alpha", "base-beta"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_Name) + (c.m_Patch ? " patch" : "") + (c.m_Rpaco ? " rpaco" : ""));
        fstest::CTempDir dir;
        const std::string stem = dir / c.m_Name;
        ASSERT_TRUE(BuildPack(stem + ".rpack", kBase, 0, 1));
        if (c.m_Patch) {
            ASSERT_TRUE(BuildPack(stem + ".rpacz", kPatch, 0, 1));
        }
        if (c.m_Rpaco) {
            ASSERT_TRUE(BuildPack(stem + ".rpaco", rpaco, 0, 1));
        }
        CResourceDataPack pack;
        ASSERT_EQ(pack.OpenPack((stem + ".rpack").c_str(), 0), 0);
        ASSERT_EQ(pack.LoadData(false), 0);
        EXPECT_EQ(Text(pack, 16, "alpha"), c.m_Alpha);
        EXPECT_EQ(Text(pack, 16, "beta"), c.m_Beta);
    }
}

TEST_F(PatchLookupTest, NoPatchFlagsSkipTheLookup)
{
    ASSERT_TRUE(BuildPack(Path("ruzavarur_ed.rpack"), kBase, 0, 1));
    ASSERT_TRUE(BuildPack(Path("ruzavarur_ed.rpacz"), kPatch, 0, 1));
    for (uint32_t flags : {uint32_t(FRDPOpen::NO_PATCH), uint32_t(FRDPOpen::IS_PATCH)}) {
        CResourceDataPack pack;
        ASSERT_EQ(pack.OpenPack(Path("ruzavarur_ed.rpack").c_str(), flags), 0);
        EXPECT_EQ(pack.m_Patch, nullptr);
        EXPECT_EQ(pack.m_Logical.size(), 4u);
    }
}

TEST_F(PatchLookupTest, BadPatchesFailTheBase)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "ResPack", Log::ELevel::VERB);
    ASSERT_TRUE(BuildPack(Path("ruzavarur_ed.rpack"), kBase, 0, 1));
    fstest::write_file(Path("ruzavarur_ed.rpacz"), "not a pack at all, but long enough to hold a header");
    {
        CResourceDataPack pack;
        EXPECT_EQ(pack.OpenPack(Path("ruzavarur_ed.rpack").c_str(), 0), -2);
        EXPECT_TRUE(log.Contains("failed to open patch rpack: "));
        EXPECT_TRUE(log.Contains("ruzavarur_ed.rpacz"));
    }
    // A patch type that the base lacks: an error, not the end of the process.
    ASSERT_TRUE(BuildPack(Path("ruzavarur_ed.rpacz"), {{48, "material", "patch-material"}}, 0, 1));
    log.Clear();
    CResourceDataPack pack;
    EXPECT_EQ(pack.OpenPack(Path("ruzavarur_ed.rpack").c_str(), 0), -2);
    EXPECT_TRUE(log.Contains("_MATERIAL_ was not found in base pack")) << log.Text();
}

TEST_F(PatchLookupTest, SharedPatchPartFollowsItsSourceAcrossDroppedParts)
{
    // The patch's empty part sits before the parts that stay, so every later
    // part index moves when it is dropped.
    ASSERT_TRUE(BuildPack(Path("ruzavarur_ed.rpack"), kBase, 0, 1));
    const std::vector<SRes> patch = {
        {16, "alpha", ""}, {16, "first", "same-bytes"}, {16, "second", "same-bytes"}, {16, "third", "third-bytes"}};
    ASSERT_TRUE(BuildPack(Path("ruzavarur_ed.rpacz"), patch, 0, 1));
    CResourceDataPack pack;
    ASSERT_EQ(pack.OpenPack(Path("ruzavarur_ed.rpack").c_str(), 0), 0);
    const uint32_t baseParts = 4;
    ASSERT_EQ(pack.m_Parts.size(), baseParts + 3);
    const RDPResourceEntryHeader& shared = pack.m_Parts[baseParts + 1].m_Header;
    ASSERT_NE(shared.m_PartFlags & RDPResourceEntryHeader::PART_SHARED, 0);
    EXPECT_EQ(shared.m_Extra, baseParts);
    EXPECT_EQ(shared.m_LogicalIndex, pack.FindLogicalResource(16, "second") - pack.m_Logical.data());
    ASSERT_EQ(pack.LoadData(false), 0);
    EXPECT_EQ(Text(pack, 16, "alpha"), "<none>");
    EXPECT_EQ(Text(pack, 16, "first"), "same-bytes");
    EXPECT_EQ(Text(pack, 16, "second"), "same-bytes");
    EXPECT_EQ(Text(pack, 16, "third"), "third-bytes");
    EXPECT_EQ(Text(pack, 16, "Beta"), "base-beta");
}
