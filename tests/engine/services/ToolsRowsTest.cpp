// Rows of the services table: fixed bodies, the answers of absent services,
// checksums, text helpers, chunks, expressions and object walks without a
// factory.
#include "enginecore/gamescript/expression/Expression.h"
#include "enginecore/gamescript/savechunks/SGChunkImpl.h"
#include "enginecore/gamescript/savechunks/SGChunkStreamMem.h"
#include "enginecore/kernel/StringHash.h"
#include "enginecore/services/Tools.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class ToolsRows : public ::testing::Test {
protected:
    ITools m_Tools;
};

TEST_F(ToolsRows, FixedBodiesAndAbsentServices)
{
    EXPECT_TRUE(m_Tools.ReservedCoreB());
    EXPECT_TRUE(m_Tools.ReservedCoreC());
    EXPECT_EQ(m_Tools.ReservedCoreD(), 0);
    EXPECT_TRUE(m_Tools.ReservedClassI());
    EXPECT_FALSE(m_Tools.ReservedClassE());
    EXPECT_TRUE(m_Tools.GetEmptyTextA().empty());
    EXPECT_TRUE(m_Tools.GetEmptyTextB().empty());
    EXPECT_STREQ(m_Tools.GetZeroRevisionText().c_str(), "0");
    EXPECT_STREQ(m_Tools.GetNotImplementedText().c_str(), "<not implemented>");
    // Without lobby, storage, time manager, audio manager or editor.
    EXPECT_EQ(m_Tools.StoreChunk(nullptr, 0, 0, 0), 10);
    EXPECT_EQ(m_Tools.GetStorageState(0, 0, 0), 6);
    EXPECT_EQ(m_Tools.GetStorageInfo(0, 0, 0), 0);
    EXPECT_TRUE(m_Tools.IsStorageReady());
    EXPECT_EQ(m_Tools.GetTimeScale(), 1.0f);
    EXPECT_EQ(m_Tools.GetGameTime(), 0.0f);
    EXPECT_EQ(m_Tools.GetMaxTimeStep(), 0);
    EXPECT_EQ(m_Tools.GetSessionMaxPlayers(), 11);
    EXPECT_EQ(m_Tools.GetLobbyConnectionState(), 3);
    EXPECT_TRUE(m_Tools.SoundIsPlaying(1));
    EXPECT_FALSE(m_Tools.IsSoundAlive(1));
    EXPECT_EQ(m_Tools.GetEditorRenderOption("x", 0, 0), -1);
    m_Tools.SetEditorOptionsEnabled(1);
    EXPECT_EQ(m_Tools.GetEditorOptionsSwitch(), 1u);
    EXPECT_EQ(m_Tools.GetEditorRenderOption("x", 0, 0), -1);
    EXPECT_EQ(m_Tools.GetElapsedMs(0, 100), 0.0f);
    EXPECT_TRUE(m_Tools.ReadRegistryString("SOFTWARE", "x").empty());
    EXPECT_NE(m_Tools.GetSaveDataUtilityContext(), nullptr);
}

TEST_F(ToolsRows, StoredWordsAndFlags)
{
    m_Tools.SetGlobalTimeFactor(0.25f);
    EXPECT_EQ(m_Tools.GetGlobalTimeFactor(), 0.25f);
    m_Tools.SetFilmLoadMode(3);
    EXPECT_EQ(m_Tools.GetFilmLoadMode(), 3);
    m_Tools.BlockKeyInput(0, 0, 0);
    EXPECT_TRUE(m_Tools.IsKeyInputBlocked());
    m_Tools.UnblockKeyInput(0, 0, 0);
    EXPECT_FALSE(m_Tools.IsKeyInputBlocked());
    struct Case {
        int32_t platform;
        bool pc, console, first, second;
    } cases[] = {{0, true, false, false, false}, {1, false, true, true, false}, {2, false, true, false, true}};
    for (const Case& c : cases) {
        m_Tools.SetUiPlatform(c.platform);
        EXPECT_EQ(m_Tools.GetUiPlatform(), c.platform);
        EXPECT_EQ(m_Tools.IsUiPlatformPc(), c.pc);
        EXPECT_EQ(m_Tools.IsUiPlatformConsole(), c.console);
        EXPECT_EQ(m_Tools.IsUiPlatformFirst(), c.first);
        EXPECT_EQ(m_Tools.IsUiPlatformSecond(), c.second);
    }
    m_Tools.SetUiPlatform(0);
}

TEST_F(ToolsRows, HashesAndChecksums)
{
    EXPECT_EQ(m_Tools.HashName(""), 0x100001u);
    EXPECT_EQ(m_Tools.HashName("a"), (0x100001u * 33u) ^ uint32_t('a'));
    EXPECT_NE(m_Tools.HashName("Name"), m_Tools.HashName("name"));
    uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(m_Tools.CalcCrc32(digits, 9), 0xCBF43926u);
    EXPECT_EQ(m_Tools.CalcCrc32(nullptr, 5), 0u);
    EXPECT_EQ(m_Tools.CalcCrc32(digits, 0), 0u);

    fstest::CTempDir dir;
    const std::string path = dir / "ten.bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite("0123456789", 1, 10, f);
    std::fclose(f);
    uint8_t firstNine[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8'};
    EXPECT_EQ(m_Tools.CalcNativeFileCrc32(path.c_str(), 0, -1), m_Tools.CalcCrc32(firstNine, 9));
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    EXPECT_EQ(m_Tools.CalcNativeFileCrc32(path.c_str(), 3, 3), 0u);
    EXPECT_TRUE(log.Contains("Failed to calc CRC for file"));
    EXPECT_EQ(m_Tools.CalcNativeFileCrc32((dir / "missing").c_str(), 0, -1), 0u);
    EXPECT_EQ(m_Tools.CalcFileCrc32("no/such/file.bin", 0, -1), 0u);
}

TEST_F(ToolsRows, TextShiftsAndXml)
{
    EXPECT_STREQ(m_Tools.ShiftTextUp("abc").c_str(), "ace");
    const std::string long300(300, 'A');
    const ksl::string_base<char> up = m_Tools.ShiftTextUp(long300.c_str());
    EXPECT_EQ(uint8_t(up[254]), uint8_t('A' + 254));
    EXPECT_EQ(up[255], 'A');
    EXPECT_EQ(up[299], 'A');
    EXPECT_STREQ(m_Tools.ShiftTextDown(up).c_str(), long300.c_str());

    ksl::string_base<char> xml("a<b & 'c'>\"");
    EXPECT_EQ(m_Tools.EscapeXml(xml), 6);
    EXPECT_STREQ(xml.c_str(), "a&lt;b &amp; &apos;c&apos;&gt;&quot;");
    EXPECT_EQ(m_Tools.UnescapeXml(xml), 6);
    EXPECT_STREQ(xml.c_str(), "a<b & 'c'>\"");
    ksl::string_base<char16_t> wide(u"&<");
    EXPECT_EQ(m_Tools.EscapeXmlWide(wide), 2);
    EXPECT_TRUE(wide == u"&amp;&lt;");
    ksl::string_base<char> already("&amp;lt;");
    m_Tools.UnescapeXml(already);
    EXPECT_STREQ(already.c_str(), "&lt;"); // one level at a time
}

TEST_F(ToolsRows, LocalisedTexts)
{
    m_Tools.ClearTextTable();
    EXPECT_TRUE(m_Tools.Localize("").empty());
    EXPECT_TRUE(m_Tools.AddWideText("MixedCase_Key", u"Hello", 1));
    EXPECT_TRUE(m_Tools.HasTextKey("MIXEDCASE_KEY"));
    EXPECT_FALSE(m_Tools.HasTextKey("other"));
    ksl::vector<ksl::string_base<char16_t>> pieces;
    m_Tools.SplitText(&pieces, u"a,b", u",", false, true);
    EXPECT_EQ(pieces.size(), 2u);
    m_Tools.SplitText(nullptr, u"a,b", u",", false, true);
    m_Tools.ClearTextTable();
}

TEST_F(ToolsRows, ChunkRows)
{
    std::vector<uint8_t> buffer(4096, 0xEE);
    std::unique_ptr<ISGChunk> root(m_Tools.CreateMemoryChunkModeZero(buffer.data(), int32_t(buffer.size())));
    ASSERT_TRUE(root);
    EXPECT_EQ(buffer[100], 0); // zeroed first
    {
        std::unique_ptr<ISGChunk> child(m_Tools.OpenChildChunk(7, root.get()));
        ASSERT_TRUE(child);
        child->SaveInt(5);
        m_Tools.WriteSoundChunk(child.get());
    }
    const int32_t header[] = {-1, 0, 7, 12, 5, 0x536E6443, 0};
    EXPECT_EQ(std::memcmp(buffer.data(), header, sizeof(header)), 0);

    struct SOther : ISGChunk{}* other = nullptr;
    EXPECT_EQ(m_Tools.OpenChildChunk(1, other), nullptr);

    // Compressed round trip through the rows that create roots.
    std::unique_ptr<ISGChunk> zipped(m_Tools.CreateChunk());
    ASSERT_TRUE(zipped);
    {
        std::unique_ptr<ISGChunk> child(m_Tools.OpenChildChunk(9, zipped.get()));
        child->SaveString("kept");
    }
    void* data = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(static_cast<CSGChunk*>(zipped.get())->GetRootStream()->GetData(&data, &size));
    std::unique_ptr<ISGChunk> in(m_Tools.OpenChunkFromMemory(size, data));
    ASSERT_TRUE(in);
    std::unique_ptr<ISGChunk> child(m_Tools.OpenChunkForRead(in.get()));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->GetId(), 9);
    EXPECT_STREQ(child->LoadString().c_str(), "kept");
    child.reset();
    EXPECT_EQ(m_Tools.OpenChunkForRead(in.get()), nullptr);
    EXPECT_EQ(m_Tools.OpenChunkFromMemory(10, nullptr), nullptr);

    const int32_t before = m_Tools.GetChunkStreamSize();
    EXPECT_EQ(before, 768000);
    m_Tools.SetChunkStreamSize(1024);
    EXPECT_EQ(m_Tools.GetChunkStreamSize(), 1024);
    m_Tools.SetChunkStreamSize(before);
}

TEST_F(ToolsRows, ExpressionRowsWithoutAGameObject)
{
    SExpressionValue out = SExpressionValue::Number(42.0f);
    m_Tools.EvaluateExpression(out, "1 + 1");
    EXPECT_EQ(out.m_Number, 42.0f); // no game object: left as the caller set it
    EXPECT_EQ(m_Tools.GetExpressionVariable("x"), 0.0f);
    EXPECT_EQ(m_Tools.SetExpressionVariable("x", 1.0f), nullptr);
    m_Tools.ClearExpressionVariables();
}

TEST_F(ToolsRows, ObjectWalksAndGeometry)
{
    ksl::vector<IGSObject*> out;
    EXPECT_TRUE(m_Tools.GetObjects(out, nullptr, nullptr, false));
    EXPECT_GE(out.capacity(), 256u);
    EXPECT_EQ(m_Tools.FindObjectByNameAndClass("x", nullptr), nullptr);
    EXPECT_EQ(m_Tools.GetClassId("NoSuchClassAtAll"), 0);
    ksl::list<const CRTTI*> derived;
    EXPECT_FALSE(m_Tools.GetDerivedClasses(derived, "NoSuchClassAtAll"));
    EXPECT_FALSE(m_Tools.AreSizesEqual(nullptr));
    const uint16_t same[] = {4, 5, 4, 5};
    const uint16_t differ[] = {4, 5, 5, 4};
    EXPECT_TRUE(m_Tools.AreSizesEqual(same));
    EXPECT_FALSE(m_Tools.AreSizesEqual(differ));
    EXPECT_FLOAT_EQ(m_Tools.GetAxisDistance(vec3(0, 0, 1), vec3(5, 5, 2), vec3(0, 0, 7)), 5.0f);
    vec3 rotated;
    m_Tools.RotateVectorAroundAxis(rotated, vec3(1, 0, 0), 90.0f, vec3(0, 0, 10));
    EXPECT_NEAR(rotated.x, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(rotated.y), 1.0f, 1e-5f);
}

} // namespace
