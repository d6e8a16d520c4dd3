// The tag registry and CTag.
#include "LogCapture.h"

#include "enginecore/gamescript/Tag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

bool HasName(const char* name)
{
    ksl::vector<ksl::string> names;
    CTag::GetAllTagNames(names);
    return std::any_of(names.begin(), names.end(), [&](const ksl::string& n) { return n == name; });
}

} // namespace

TEST(Tag, NamesIgnoreCaseAndPrintLowerCase)
{
    const CTag a("Door");
    const CTag b("DOOR");
    const CTag c("door");
    EXPECT_TRUE(a.IsValid());
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, c);
    EXPECT_EQ(std::string(a.c_str()), "door");
    EXPECT_EQ(GetTagReferenceCount(a.GetIndex()), 3);
    // Only A-Z change.
    const CTag d("\xC4rger_X");
    EXPECT_EQ(std::string(d.ToString().c_str()), "\xC4rger_x");
}

TEST(Tag, NoneAndInvalidTexts)
{
    EXPECT_EQ(std::string(CTag().ToString().c_str()), "none");
    EXPECT_EQ(std::string(CTag::NONE.c_str()), "none");
    EXPECT_EQ(CTag(static_cast<const char*>(nullptr)).GetIndex(), 0);
    EXPECT_EQ(CTag("").GetIndex(), 0);
    // "none" typed as a name is a name of its own; index 0 keeps its text.
    const CTag none("NONE");
    EXPECT_NE(none.GetIndex(), 0);
    EXPECT_EQ(std::string(none.c_str()), "none");
    EXPECT_EQ(std::string(CTag::IndexToString(0xFFFF).c_str()), "Invalid");
}

TEST(Tag, CopiesCountAndTheLastReleaseFreesTheIndexForReuse)
{
    uint16_t index = 0;
    {
        CTag a("crate_reuse");
        index = a.GetIndex();
        CTag b(a);
        CTag c;
        c = b;
        EXPECT_EQ(GetTagReferenceCount(index), 3);
        c = CTag::NONE;
        EXPECT_EQ(GetTagReferenceCount(index), 2);
        EXPECT_TRUE(HasName("crate_reuse"));
    }
    EXPECT_EQ(GetTagReferenceCount(index), 0);
    EXPECT_FALSE(HasName("crate_reuse"));
    EXPECT_EQ(std::string(CTag::IndexToString(index).c_str()), "Unreferenced");
    EXPECT_EQ(CTag::FindTag("crate_reuse").GetIndex(), 0);
    // The freed index is the next one handed out.
    const CTag next("barrel_reuse");
    EXPECT_EQ(next.GetIndex(), index);
}

TEST(Tag, FindTagNeverCreates)
{
    EXPECT_EQ(CTag::FindTag("never_made").GetIndex(), 0);
    EXPECT_FALSE(HasName("never_made"));
    const CTag made("Lamp_Find");
    const CTag found = CTag::FindTag("LAMP_find");
    EXPECT_EQ(found, made);
    EXPECT_EQ(GetTagReferenceCount(made.GetIndex()), 2);
}

TEST(Tag, IndicesThatNameNoLiveTagGiveTagNone)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "Game", Log::ELevel::VERB);
    uint16_t freed = 0;
    {
        const CTag gone("gone_index");
        freed = gone.GetIndex();
    }
    const CTag fromFreed(freed);
    EXPECT_EQ(fromFreed.GetIndex(), 0);
    const CTag beyond(static_cast<uint16_t>(0xFFF0));
    EXPECT_EQ(beyond.GetIndex(), 0);
    EXPECT_NE(testsupport::CLogCapture::Text().find("names no tag"), std::string::npos);
    const CTag live("live_index");
    const CTag byIndex(live.GetIndex());
    EXPECT_EQ(byIndex, live);
    EXPECT_EQ(GetTagReferenceCount(live.GetIndex()), 2);
}

TEST(Tag, FullRegistryAnswersNoneInsteadOfWrapping)
{
    std::vector<CTag> tags;
    tags.reserve(CTag::MAX_TAGS);
    char name[32];
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "Game", Log::ELevel::VERB);
    for (uint32_t i = 0;; ++i) {
        std::snprintf(name, sizeof(name), "fill_%u", i);
        CTag tag(name);
        if (!tag.IsValid())
            break;
        tags.push_back(tag);
        ASSERT_LT(i, CTag::MAX_TAGS);
    }
    EXPECT_NE(testsupport::CLogCapture::Text().find("tag registry full"), std::string::npos);
    // Every live name kept its own index.
    std::vector<uint16_t> indices;
    for (const CTag& t : tags)
        indices.push_back(t.GetIndex());
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(std::adjacent_find(indices.begin(), indices.end()), indices.end());
    EXPECT_EQ(indices.back(), 0xFFFF);
    tags.clear();
    EXPECT_TRUE(CTag("after_full").IsValid());
}

TEST(Tag, ThreadsInterningAndReleasingKeepCountsRight)
{
    const CTag keep("shared_keep");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 5000; ++i) {
                CTag a("shared_keep");
                CTag b("shared_churn");
                CTag c(b);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(GetTagReferenceCount(keep.GetIndex()), 1);
    EXPECT_FALSE(HasName("shared_churn"));
    EXPECT_EQ(CTag::FindTag("shared_churn").GetIndex(), 0);
}
