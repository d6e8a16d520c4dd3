// Windows-1252 <-> UTF-16 through the fixed table.
#include <gtest/gtest.h>

#include "ksl/codepage.h"

#include <string>

namespace {

TEST(CodePage, TableAndStrings)
{
    struct Case {
        unsigned char byte;
        char16_t unit;
    };
    const Case cases[] = {
        {0x41, u'A'},      {0x80, u'\u20AC'}, {0x8A, u'\u0160'}, {0x9F, u'\u0178'},
        {0x81, u'\u0081'}, {0xA0, u'\u00A0'}, {0xE9, u'\u00E9'}, {0xFF, u'\u00FF'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(ksl::cp1252_to_utf16(c.byte), c.unit);
        EXPECT_EQ(static_cast<unsigned char>(ksl::utf16_to_cp1252(c.unit)), c.byte);
    }
    EXPECT_EQ(ksl::utf16_to_cp1252(u'\u0100'), '?'); // no 1252 byte
    EXPECT_EQ(ksl::utf16_to_cp1252(u'\u0080'), '?'); // C1 control that 1252 uses for the euro

    const char narrow[] = "caf\xE9 \x80";
    char16_t wide[6] = {};
    ksl::cp1252_to_utf16(narrow, 6, wide);
    EXPECT_EQ(std::u16string(wide, 6), u"caf\u00e9 \u20ac");

    const char16_t mixed[] = u"x\U0001F600y\u4e00";
    char back[6] = {};
    const uint32_t written = ksl::utf16_to_cp1252(mixed, 5, back);
    EXPECT_EQ(written, 4u); // one '?' per character, the surrogate pair included
    EXPECT_EQ(std::string(back, written), "x?y?");
    const char16_t lone[] = {0xD800, u'a'};
    EXPECT_EQ(ksl::utf16_to_cp1252(lone, 2, back), 2u);
    EXPECT_EQ(std::string(back, 2), "?a");
}

} // namespace
