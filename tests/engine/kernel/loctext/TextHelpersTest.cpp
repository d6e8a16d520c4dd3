// Splitting wide texts and upper-casing UTF-16 characters.
#include "enginecore/kernel/TextHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Split(const char16_t* text, const char16_t* set, bool keep, bool single)
{
    ksl::vector<ksl::wstring> pieces;
    pieces.push_back(ksl::wstring(u"stale"));
    SplitWideText(text, set, keep, single, pieces);
    std::vector<std::u16string> out;
    for (const ksl::wstring& p : pieces)
        out.emplace_back(p.c_str(), p.length());
    return out;
}

} // namespace

TEST(TextHelpers, SplitModes)
{
    using V = std::vector<std::u16string>;
    EXPECT_EQ(Split(u"a,,b,", u",", false, true), (V{u"a", u"", u"b", u""}));
    EXPECT_EQ(Split(u"a,b,", u",", true, true), (V{u"a,", u"b,"}));
    EXPECT_EQ(Split(u"a,b", u",", true, true), (V{u"a,", u"b"}));
    EXPECT_EQ(Split(u",a,,b,", u",", false, false), (V{u"a", u"b"}));
    EXPECT_EQ(Split(u",a,,b,", u",", true, false), (V{u",", u"a", u",,", u"b", u","}));
    EXPECT_EQ(Split(u"one\r\ntwo\r\n", u"\r\n", false, true), (V{u"one", u"two", u""}));
    EXPECT_EQ(Split(u"x\r", u"\r\n", false, true), (V{u"x", u""}));
    EXPECT_TRUE(Split(u"", u",", false, true).empty());
}

TEST(TextHelpers, WideToUpper)
{
    struct Case {
        char16_t in;
        char16_t out;
    } cases[] = {
        {u'a', u'A'},     {u'z', u'Z'},   {u'A', u'A'},     {0xDF, 0xDF},     {0xB5, 0xB5},     {0xF7, 0xF7},
        {0xE0, 0xC0},     {0xFF, 0x178},  {0x131, 0x49},    {0x101, 0x100},   {0x13A, 0x139},   {0x1C6, 0x1C4},
        {0x253, 0x181},   {0x3C2, 0x3A3}, {0x3B1, 0x391},   {0x3AC, 0x386},   {0x3CD, 0x38E},   {0x430, 0x410},
        {0x451, 0x401},   {0x561, 0x531}, {0x10D0, 0x10A0}, {0x1F00, 0x1F08}, {0x24D0, 0x24B6}, {0xFF41, 0xFF21},
        {0x1E01, 0x1E00}, {0x4C2, 0x4C1}, {0x100, 0x100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.in));
        EXPECT_EQ(WideToUpper(c.in), c.out);
    }
}
