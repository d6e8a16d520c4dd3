// Value fields: text forms, precision, cuts, clamping, comparison, file and
// buffer bytes of every value type, storage kinds and compression settings.
#include "RttiTestUtil.h"

#include "LogCapture.h"

#include "enginecore/rtti/RTTIFieldStorage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

using namespace rttitest;

namespace {

using FieldPtr = std::unique_ptr<CRTTIField>;

/// Every native field kind over its member of CValues, by type code.
FieldPtr MakeNative(ERTTIType::TYPE type, const char* descriptor = nullptr)
{
    CRTTIField* f = nullptr;
    switch (type) {
    case ERTTIType::CHAR: f = MakeField<CRTTIFieldCharNative>("v", &CValues::m_Char, descriptor); break;
    case ERTTIType::UCHAR: f = MakeField<CRTTIFieldUCharNative>("v", &CValues::m_UChar, descriptor); break;
    case ERTTIType::SHORT: f = MakeField<CRTTIFieldShortNative>("v", &CValues::m_Short, descriptor); break;
    case ERTTIType::USHORT: f = MakeField<CRTTIFieldUShortNative>("v", &CValues::m_UShort, descriptor); break;
    case ERTTIType::INT: f = MakeField<CRTTIFieldIntNative>("v", &CValues::m_Int, descriptor); break;
    case ERTTIType::UINT: f = MakeField<CRTTIFieldUIntNative>("v", &CValues::m_UInt, descriptor); break;
    case ERTTIType::INT64: f = MakeField<CRTTIFieldInt64Native>("v", &CValues::m_Int64, descriptor); break;
    case ERTTIType::UINT64: f = MakeField<CRTTIFieldUInt64Native>("v", &CValues::m_UInt64, descriptor); break;
    case ERTTIType::FLOAT: f = MakeField<CRTTIFieldFloatNative>("v", &CValues::m_Float, descriptor); break;
    case ERTTIType::DOUBLE: f = MakeField<CRTTIFieldDoubleNative>("v", &CValues::m_Double, descriptor); break;
    case ERTTIType::BOOL: f = MakeField<CRTTIFieldBoolNative>("v", &CValues::m_Bool, descriptor); break;
    case ERTTIType::VEC2: f = MakeField<CRTTIFieldVec2Native>("v", &CValues::m_Vec2, descriptor); break;
    case ERTTIType::VEC3: f = MakeField<CRTTIFieldVec3Native>("v", &CValues::m_Vec3, descriptor); break;
    case ERTTIType::VEC4: f = MakeField<CRTTIFieldVec4Native>("v", &CValues::m_Vec4, descriptor); break;
    case ERTTIType::QUAT: f = MakeField<CRTTIFieldQuatNative>("v", &CValues::m_Quat, descriptor); break;
    case ERTTIType::MTX34: f = MakeField<CRTTIFieldMtx34Native>("v", &CValues::m_Mtx34, descriptor); break;
    case ERTTIType::MTX44: f = MakeField<CRTTIFieldMtx44Native>("v", &CValues::m_Mtx44, descriptor); break;
    case ERTTIType::STRING: f = MakeField<CRTTIFieldStringNative>("v", &CValues::m_String, descriptor); break;
    case ERTTIType::TSTRING: f = MakeField<CRTTIFieldTStringNative>("v", &CValues::m_TString, descriptor); break;
    case ERTTIType::FLAGS: f = MakeField<CRTTIFieldFlagsNative>("v", &CValues::m_Enum, descriptor); break;
    case ERTTIType::SKIN_TAGS: f = MakeField<CRTTIFieldSkinTagsNative>("v", &CValues::m_Tags, descriptor); break;
    case ERTTIType::ENUM: {
        auto* e = MakeField<CRTTIFieldEnumNative>("v", &CValues::m_Enum, descriptor);
        e->Add(1, "ETest::A", "first");
        e->Add(2, "ETest::B", nullptr);
        f = e;
        break;
    }
    default: break;
    }
    return FieldPtr(f);
}

std::string Hex(const uint8_t* data, size_t n)
{
    std::string out;
    char byte[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(byte, sizeof(byte), i == 0 ? "%02X" : " %02X", data[i]);
        out += byte;
    }
    return out;
}

std::string Hex(const std::vector<uint8_t>& v) { return Hex(v.data(), v.size()); }

} // namespace

TEST(ValueFields, TextForms)
{
    struct Case {
        ERTTIType::TYPE type;
        const char* descriptor;
        const char* input;
        const char* text;
        bool rounded = false; // the text form is not the exact value
    } cases[] = {
        {ERTTIType::INT, nullptr, "42abc", "42"},
        {ERTTIType::INT, nullptr, "", "0"},
        {ERTTIType::INT, nullptr, " -17", "-17"},
        // Out-of-range integers keep their low bits.
        {ERTTIType::INT, nullptr, "99999999999", "1215752191"},
        {ERTTIType::UCHAR, nullptr, "300", "44"},
        {ERTTIType::CHAR, nullptr, "-129", "127"},
        {ERTTIType::SHORT, nullptr, "70000", "4464"},
        {ERTTIType::USHORT, nullptr, "-1", "65535"},
        // Unsigned and 64-bit texts keep their whole range.
        {ERTTIType::UINT, nullptr, "4294967295", "4294967295"},
        {ERTTIType::INT64, nullptr, "-9223372036854775808", "-9223372036854775808"},
        {ERTTIType::INT64, nullptr, "0x10", "16"},
        {ERTTIType::INT64, nullptr, "none", "0"},
        {ERTTIType::UINT64, nullptr, "18446744073709551615", "18446744073709551615"},
        {ERTTIType::FLOAT, nullptr, "1.5", "1.500000"},
        {ERTTIType::FLOAT, "r:2;", "0.5", "0.50"},
        {ERTTIType::FLOAT, "r:0;", "2.5", "2", true},
        {ERTTIType::DOUBLE, nullptr, "1.5", "1.5000000000"},
        {ERTTIType::BOOL, nullptr, "2", "1"},
        {ERTTIType::BOOL, nullptr, "abc", "0"},
        {ERTTIType::VEC2, "r:1;", "0.75 -1", "0.8 -1.0", true},
        {ERTTIType::VEC3, nullptr, "1 2 3", "1.000000 2.000000 3.000000"},
        // Components the text does not give keep the parse's start value.
        {ERTTIType::VEC3, nullptr, "1", "1.000000 0.000000 0.000000"},
        {ERTTIType::VEC4, "r:0;", "1\t2\n3 4", "1 2 3 4"},
        {ERTTIType::QUAT, nullptr, "", "0.000000 0.000000 0.000000 1.000000"},
        {ERTTIType::QUAT, "r:1;", "0.5 0.5", "0.5 0.5 0.0 1.0"},
        {ERTTIType::MTX34, "r:0;", "", "1 0 0 0 0 1 0 0 0 0 1 0"},
        {ERTTIType::MTX44, "r:0;", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"},
        {ERTTIType::STRING, nullptr, "any text", "any text"},
        {ERTTIType::TSTRING, nullptr, "t", "t"},
        {ERTTIType::TSTRING, nullptr, "", ""},
        {ERTTIType::FLAGS, nullptr, "5", "5"},
        {ERTTIType::FLAGS, nullptr, "x", "0"},
        {ERTTIType::ENUM, nullptr, "B", "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(GetRTTITypeName(c.type)) + " '" + c.input + "'");
        FieldPtr f = MakeNative(c.type, c.descriptor);
        CValues o;
        f->FromString(&o, c.input);
        EXPECT_STREQ(f->ToString(&o).c_str(), c.text);
        // A value compares equal to its own text form unless it was rounded.
        EXPECT_EQ(f->CompareStringA(&o, f->ToString(&o).c_str()), !c.rounded);
    }
}

TEST(ValueFields, LongTextsAreCutToTheirBuffer)
{
    struct Case {
        ERTTIType::TYPE type;
        const char* descriptor;
        const char* input;
        size_t length;
    } cases[] = {
        {ERTTIType::DOUBLE, nullptr, "1e300", 63}, {ERTTIType::FLOAT, "r:100;", "1", 63},
        {ERTTIType::VEC2, "r:100;", "1 1", 127},   {ERTTIType::VEC3, "r:100;", "1 2 3", 255},
        {ERTTIType::QUAT, "r:100;", "", 255},      {ERTTIType::MTX44, "r:40;", "", 511},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetRTTITypeName(c.type));
        FieldPtr f = MakeNative(c.type, c.descriptor);
        CValues o;
        f->FromString(&o, c.input);
        EXPECT_EQ(f->ToString(&o).length(), c.length);
    }
}

TEST(ValueFields, Clamping)
{
    struct Case {
        ERTTIType::TYPE type;
        const char* descriptor;
        const char* input;
        const char* clamped; // FromStringClamped and ClampString
    } cases[] = {
        {ERTTIType::INT, "m:0;x:10;", "15", "10"},
        {ERTTIType::INT, "m:0;x:10;", "-3", "0"},
        // A minimum above the maximum: below it the minimum, else the maximum.
        {ERTTIType::INT, "m:5;x:1;", "3", "5"},
        {ERTTIType::INT, "m:5;x:1;", "7", "1"},
        // The narrowing happens in the conversion, before any clamp.
        {ERTTIType::UCHAR, nullptr, "300", "44"},
        {ERTTIType::UINT, "m:10;", "5", "10"},
        {ERTTIType::FLOAT, "m:0;x:1;r:1;", "nan", "0.0"},
        {ERTTIType::FLOAT, "m:0;x:1;r:1;", "7", "1.0"},
        {ERTTIType::DOUBLE, "m:-1;x:1;r:1;", "-nan", "-1.0"},
        {ERTTIType::BOOL, nullptr, "1", "1"},
        {ERTTIType::VEC3, "m:0 0 0;x:1 1 1;r:1;", "2 -1 0.5", "1.0 0.0 0.5"},
        {ERTTIType::QUAT, "m:0 0 0 0;x:1 1 1 1;r:1;", "2 -1 nan 3", "1.0 0.0 0.0 1.0"},
        // Matrix limits are never applied.
        {ERTTIType::MTX34, "m:0 0 0 0 0 0 0 0 0 0 0 0;x:0 0 0 0 0 0 0 0 0 0 0 0;r:0;", "5 5 5 5 5 5 5 5 5 5 5 5",
         "5 5 5 5 5 5 5 5 5 5 5 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(GetRTTITypeName(c.type)) + " " + (c.descriptor ? c.descriptor : "") + " " + c.input);
        FieldPtr f = MakeNative(c.type, c.descriptor);
        EXPECT_STREQ(f->ClampString(c.input).c_str(), c.clamped);
        CValues o;
        switch (c.type) {
        case ERTTIType::INT: static_cast<CRTTIFieldInt&>(*f).FromStringClamped(&o, c.input); break;
        case ERTTIType::UCHAR: static_cast<CRTTIFieldUChar&>(*f).FromStringClamped(&o, c.input); break;
        case ERTTIType::UINT: static_cast<CRTTIFieldUInt&>(*f).FromStringClamped(&o, c.input); break;
        case ERTTIType::FLOAT: static_cast<CRTTIFieldFloat&>(*f).FromStringClamped(&o, c.input); break;
        case ERTTIType::DOUBLE: static_cast<CRTTIFieldDouble&>(*f).FromStringClamped(&o, c.input); break;
        case ERTTIType::BOOL: static_cast<CRTTIFieldBool&>(*f).FromStringClamped(&o, c.input); break;
        case ERTTIType::VEC3: static_cast<CRTTIFieldVec3&>(*f).FromStringClamped(&o, c.input); break;
        case ERTTIType::QUAT: static_cast<CRTTIFieldQuat&>(*f).FromStringClamped(&o, c.input); break;
        case ERTTIType::MTX34: static_cast<CRTTIFieldMtx34&>(*f).FromStringClamped(&o, c.input); break;
        default: FAIL();
        }
        EXPECT_STREQ(f->ToString(&o).c_str(), c.clamped);
    }
    // FromString does not clamp.
    FieldPtr f = MakeNative(ERTTIType::INT, "m:0;x:10;");
    CValues o;
    f->FromString(&o, "15");
    EXPECT_EQ(o.m_Int, 15);
}

TEST(ValueFields, Comparison)
{
    struct Case {
        ERTTIType::TYPE type;
        const char* value;
        const char* text;
        bool equal;
    } cases[] = {
        {ERTTIType::FLOAT, "0.1", "0.1", true},
        {ERTTIType::FLOAT, "0.1", "0.10000001", false},
        {ERTTIType::VEC3, "1 2 3", "1 2 3.5", false},
        // Quaternions compare component by component.
        {ERTTIType::QUAT, "0 0 0.5 1", "0 0 0.5 1", true},
        {ERTTIType::QUAT, "0 0 0.5 1", "0 0 0.5 0.9", false},
        {ERTTIType::MTX44, "", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", true},
        {ERTTIType::STRING, "", nullptr, true},
        {ERTTIType::STRING, "a", "A", false},
        {ERTTIType::ENUM, "A", "A", true},
        {ERTTIType::ENUM, "A", "1", false},
        {ERTTIType::FLAGS, "7", "7", true},
        {ERTTIType::FLAGS, "7", "07", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(GetRTTITypeName(c.type)) + " " + c.value);
        FieldPtr f = MakeNative(c.type);
        CValues o;
        f->FromString(&o, c.value);
        EXPECT_EQ(f->CompareStringA(&o, c.text), c.equal);
    }
}

TEST(ValueFields, FileAndBufferBytes)
{
    struct Case {
        ERTTIType::TYPE type;
        const char* value;
        const char* file;
        const char* buffer; // null: the same bytes as the file
    } cases[] = {
        {ERTTIType::CHAR, "-2", "FE", nullptr},
        {ERTTIType::UCHAR, "200", "C8", nullptr},
        {ERTTIType::SHORT, "-2", "FE FF", nullptr},
        {ERTTIType::USHORT, "513", "01 02", nullptr},
        {ERTTIType::INT, "16909060", "04 03 02 01", nullptr},
        {ERTTIType::UINT, "4294967294", "FE FF FF FF", nullptr},
        {ERTTIType::INT64, "-2", "FE FF FF FF FF FF FF FF", nullptr},
        {ERTTIType::UINT64, "258", "02 01 00 00 00 00 00 00", nullptr},
        {ERTTIType::FLOAT, "1", "00 00 80 3F", nullptr},
        {ERTTIType::DOUBLE, "1", "00 00 00 00 00 00 F0 3F", nullptr},
        {ERTTIType::BOOL, "7", "01", nullptr},
        {ERTTIType::VEC2, "1 2", "00 00 80 3F 00 00 00 40", nullptr},
        {ERTTIType::VEC3, "1 2 -2", "00 00 80 3F 00 00 00 40 00 00 00 C0", nullptr},
        {ERTTIType::VEC4, "0 0 0 1", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3F", nullptr},
        {ERTTIType::QUAT, "", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3F", nullptr},
        {ERTTIType::MTX34, "2",
         "00 00 00 40 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3F 00 00 00 00 00 00 00 00 "
         "00 00 00 00 00 00 00 00 00 00 80 3F 00 00 00 00",
         nullptr},
        {ERTTIType::MTX44, "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2",
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 40",
         nullptr},
        {ERTTIType::FLAGS, "-2147483647", "01 00 00 80", nullptr},
        {ERTTIType::ENUM, "B", "02 00 00 00", nullptr},
        {ERTTIType::STRING, "abc", "03 00 61 62 63", "61 62 63 00"},
        {ERTTIType::STRING, "", "00 00", "00"},
        {ERTTIType::TSTRING, "xy", "02 00 78 79", "78 79 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(GetRTTITypeName(c.type)) + " " + c.value);
        FieldPtr f = MakeNative(c.type);
        CValues o;
        f->FromString(&o, c.value);
        const std::vector<uint8_t> bytes = SaveBytes(*f, o);
        EXPECT_EQ(Hex(bytes), c.file);

        CValues loaded;
        EXPECT_TRUE(LoadBytes(*f, loaded, bytes));
        EXPECT_EQ(f->ToString(&loaded), f->ToString(&o));

        const std::string expected = c.buffer != nullptr ? c.buffer : c.file;
        const int width = f->GetBufferDataSize(&o);
        EXPECT_EQ(static_cast<size_t>(width) * 3, expected.size() + 1);
        uint8_t buffer[80];
        std::memset(buffer, 0xAA, sizeof(buffer));
        // One byte short: nothing written.
        EXPECT_EQ(f->ToBuffer(&o, buffer, width - 1), 0);
        EXPECT_EQ(buffer[0], 0xAA);
        ASSERT_EQ(f->ToBuffer(&o, buffer, sizeof(buffer)), width);
        EXPECT_EQ(Hex(buffer, static_cast<size_t>(width)), expected);
        CValues fromBuffer;
        EXPECT_EQ(f->FromBuffer(&fromBuffer, buffer, width - 1), 0);
        EXPECT_EQ(f->FromBuffer(&fromBuffer, buffer, width), width);
        EXPECT_EQ(f->ToString(&fromBuffer), f->ToString(&o));
    }
}

TEST(ValueFields, BoolBytesNormalise)
{
    FieldPtr f = MakeNative(ERTTIType::BOOL);
    CValues o;
    const uint8_t two = 2;
    std::memcpy(&o.m_Bool, &two, 1); // a stored byte other than 0 and 1
    EXPECT_EQ(Hex(SaveBytes(*f, o)), "01");
    CValues loaded;
    ASSERT_TRUE(LoadBytes(*f, loaded, {2}));
    EXPECT_STREQ(f->ToString(&loaded).c_str(), "1");
}

TEST(ValueFields, TruncatedInputIsRefused)
{
    testsupport::CLogCapture log;
    struct Case {
        ERTTIType::TYPE type;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {ERTTIType::INT, {1, 2}},
        {ERTTIType::VEC3, {0, 0, 0x80, 0x3F}},
        {ERTTIType::ENUM, {}},
        {ERTTIType::STRING, {5, 0, 'a'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetRTTITypeName(c.type));
        FieldPtr f = MakeNative(c.type);
        CValues o;
        f->FromString(&o, c.type == ERTTIType::STRING ? "kept" : (c.type == ERTTIType::ENUM ? "A" : "7"));
        const ksl::string before = f->ToString(&o);
        log.Clear();
        EXPECT_FALSE(LoadBytes(*f, o, c.bytes));
        EXPECT_EQ(f->ToString(&o), before);
        EXPECT_TRUE(log.Contains("ERRR")) << log.Text();
    }
    // A text in a buffer without its zero is refused too.
    FieldPtr s = MakeNative(ERTTIType::STRING);
    CValues o;
    const char unterminated[3] = {'a', 'b', 'c'};
    EXPECT_EQ(s->FromBuffer(&o, unterminated, 3), 0);
    EXPECT_EQ(o.m_String, "");
}

TEST(ValueFields, EnumerationsAndStringEnumerations)
{
    FieldPtr f = MakeNative(ERTTIType::ENUM);
    CValues o;
    o.m_Enum = 3;
    EXPECT_STREQ(f->ToString(&o).c_str(), "undefined");
    f->FromString(&o, "C");
    EXPECT_EQ(o.m_Enum, 3);
    f->FromString(&o, "A");
    EXPECT_EQ(o.m_Enum, 1);
    int32_t value = 9;
    EXPECT_FALSE(static_cast<CRTTIFieldEnum&>(*f).ConvertFromString("ETest::A", value));
    EXPECT_EQ(value, 9);

    CRTTIFieldStringEnumNative choices(OffsetOf(&CValues::m_String));
    choices.Initialize("choice", nullptr, 0);
    EXPECT_EQ(choices.GetType(), ERTTIType::STRING_ENUM);
    EXPECT_EQ(choices.GetEditFlags(), 0x2u);
    choices.Add("red", "warm");
    choices.Add("blue", nullptr);
    choices.FromString(&o, "blue");
    EXPECT_EQ(o.m_String, "blue");
    choices.FromString(&o, "Red");
    EXPECT_EQ(o.m_String, "blue");
    // A stored text that is no longer allowed is dropped on load.
    EXPECT_TRUE(LoadBytes(choices, o, {5, 0, 'g', 'r', 'e', 'e', 'n'}));
    EXPECT_EQ(o.m_String, "blue");
    EXPECT_TRUE(LoadBytes(choices, o, {3, 0, 'r', 'e', 'd'}));
    EXPECT_EQ(o.m_String, "red");

    std::unique_ptr<CRTTIFieldStringEnum> script(
        CreateRTTIFieldStringEnumScript(OffsetOf(&CValues::m_String), nullptr, nullptr));
    script->Add("red", nullptr);
    uint8_t buffer[8];
    EXPECT_EQ(script->ToBuffer(&o, buffer, sizeof(buffer)), 4);
    EXPECT_EQ(script->GetInfo().size(), 1u);
}

namespace {

/// Getter and setter of CValues::m_Int that double on read and refuse 13.
void GetDoubled(const CRTTIObject* object, int32_t& value) { value = static_cast<const CValues*>(object)->m_Int * 2; }
bool RefuseThirteen(CRTTIObject*, const int32_t& value) { return value != 13; }

/// A dynamic store that keeps one int under one name.
class CStore : public CValues, public IDynamicRTTIObject {
public:
    IDynamicRTTIObject* GetDynamicRTTIObject() override { return this; }
    const IDynamicRTTIObject* GetDynamicRTTIObject() const override { return this; }
    bool GetDynamicValue(const char* name, ERTTIType::TYPE type, void* value) const override
    {
        if (!m_Has || std::strcmp(name, "dyn") != 0 || type != ERTTIType::INT)
            return false;
        *static_cast<int32_t*>(value) = m_Stored;
        return true;
    }
    bool SetDynamicValue(const char* name, ERTTIType::TYPE type, const void* value) override
    {
        if (std::strcmp(name, "dyn") != 0 || type != ERTTIType::INT)
            return false;
        m_Stored = *static_cast<const int32_t*>(value);
        m_Has = true;
        return true;
    }
    bool IsFieldChanged(const CRTTIField*) const override { return false; }
    void SetFieldChangedFlag(const CRTTIField*, bool) override {}

    bool m_Has = false;
    int32_t m_Stored = 0;
};

} // namespace

TEST(ValueFields, StorageKinds)
{
    CRTTIFieldIntNative withCallbacks(OffsetOf(&CValues::m_Int), &GetDoubled, &RefuseThirteen);
    CValues o;
    withCallbacks.FromString(&o, "4");
    EXPECT_EQ(o.m_Int, 4);
    EXPECT_STREQ(withCallbacks.ToString(&o).c_str(), "8");
    withCallbacks.FromString(&o, "13");
    EXPECT_EQ(o.m_Int, 4);
    uint32_t offset = 0;
    uint32_t size = 0;
    ASSERT_TRUE(withCallbacks.GetDataRange(offset, size));
    EXPECT_EQ(offset, OffsetOf(&CValues::m_Int));
    EXPECT_EQ(size, 4u);
    // A null object reads the default and ignores writes.
    EXPECT_STREQ(withCallbacks.ToString(nullptr).c_str(), "0");
    withCallbacks.FromString(nullptr, "1");

    CRTTIFieldStringNative text(OffsetOf(&CValues::m_String));
    ASSERT_TRUE(text.GetDataRange(offset, size));
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(text.GetBufferDataSize(nullptr), 1);
    CRTTIFieldTStringNative ttext(OffsetOf(&CValues::m_TString));
    ASSERT_TRUE(ttext.GetDataRange(offset, size));
    EXPECT_EQ(size, 8u);

    CDynamicRTTIFieldInt dynamic;
    dynamic.Initialize("dyn", nullptr, 0);
    CStore store;
    dynamic.FromString(&store, "21");
    EXPECT_EQ(store.m_Stored, 21);
    EXPECT_STREQ(dynamic.ToString(&store).c_str(), "21");
    // Objects without a store share the field's own value.
    CValues plain;
    dynamic.FromString(&plain, "5");
    EXPECT_STREQ(dynamic.ToString(&plain).c_str(), "5");
    EXPECT_FALSE(dynamic.GetDataRange(offset, size));

    CDynamicRTTIFieldString dynText;
    dynText.Initialize("dyn", nullptr, 0);
    uint8_t buffer[8];
    // The store has no text under that name.
    EXPECT_EQ(dynText.ToBuffer(&store, buffer, sizeof(buffer)), 0);
}

namespace {

class CTagNames : public ISkinTagNames {
public:
    void TagsToString(int64_t tags, ksl::string& out) const override
    {
        const char* names[] = {"wet", "burnt", "bloody"};
        for (int i = 0; i < 3; ++i)
            if (tags & (int64_t(1) << i)) {
                if (!out.empty())
                    out.push_back('|');
                out.append(names[i]);
            }
    }
    int64_t TagsFromString(const char* text) const override
    {
        int64_t tags = 0;
        if (std::strstr(text, "wet"))
            tags |= 1;
        if (std::strstr(text, "burnt"))
            tags |= 2;
        if (std::strstr(text, "bloody"))
            tags |= 4;
        return tags;
    }
};

} // namespace

TEST(ValueFields, SkinTagsGoThroughTheRenderersNames)
{
    FieldPtr f = MakeNative(ERTTIType::SKIN_TAGS);
    EXPECT_EQ(f->GetType(), ERTTIType::SKIN_TAGS);
    CValues o;
    o.m_Tags = 5;
    // Without the renderer there are no names.
    EXPECT_STREQ(f->ToString(&o).c_str(), "");
    f->FromString(&o, "wet");
    EXPECT_EQ(o.m_Tags, 0);

    CTagNames names;
    RTTISetSkinTagNames(&names);
    f->FromString(&o, "bloody|wet");
    EXPECT_EQ(o.m_Tags, 5);
    EXPECT_STREQ(f->ToString(&o).c_str(), "wet|bloody");
    EXPECT_EQ(Hex(SaveBytes(*f, o)), "05 00 00 00 00 00 00 00");
    RTTISetSkinTagNames(nullptr);
}

TEST(CompressedFields, CountRules)
{
    struct Case {
        std::function<void(FieldPtr&)> set;
        ERTTIType::TYPE type;
        int32_t count;
    };
    using K = ECompressedFieldType::TYPE;
    const Case cases[] = {
        {[](FieldPtr& f) { static_cast<CRTTIFieldUChar&>(*f).SetCompression(K::UCHAR_RANGE, 0, 255); },
         ERTTIType::UCHAR, 256},
        {[](FieldPtr& f) { static_cast<CRTTIFieldChar&>(*f).SetCompression(K::CHAR_RANGE, -128, 127); },
         ERTTIType::CHAR, 256},
        {[](FieldPtr& f) { static_cast<CRTTIFieldShort&>(*f).SetCompression(K::NONE, -32768, 32767); },
         ERTTIType::SHORT, 65536},
        {[](FieldPtr& f) { static_cast<CRTTIFieldUShort&>(*f).SetCompression(K::NONE, 10, 5); }, ERTTIType::USHORT,
         65532},
        {[](FieldPtr& f) { static_cast<CRTTIFieldInt&>(*f).SetCompression(K::INT_RANGE, -1, 23); }, ERTTIType::INT, 25},
        {[](FieldPtr& f) { static_cast<CRTTIFieldInt&>(*f).SetCompression(K::INT_RANGE, -1, 23, -5); }, ERTTIType::INT,
         25},
        {[](FieldPtr& f) { static_cast<CRTTIFieldInt&>(*f).SetCompression(K::INT_RANGE, -1, 23, 10); }, ERTTIType::INT,
         10},
        // The full 32-bit range wraps to 0 in 32-bit arithmetic.
        {[](FieldPtr& f) { static_cast<CRTTIFieldUInt&>(*f).SetCompression(K::UINT_RANGE, 0, 4294967295u); },
         ERTTIType::UINT, 0},
        {[](FieldPtr& f) { static_cast<CRTTIFieldBool&>(*f).SetCompression(K::BOOL_RANGE, false, true); },
         ERTTIType::BOOL, -1},
        {[](FieldPtr& f) { static_cast<CRTTIFieldFloat&>(*f).SetCompression(K::FLOAT_RANGE, 0.0f, 1.0f); },
         ERTTIType::FLOAT, -1},
        {[](FieldPtr& f) { static_cast<CRTTIFieldFloat&>(*f).SetCompression(K::FLOAT_RANGE, 0.0f, 1.0f, -7); },
         ERTTIType::FLOAT, -7},
        {[](FieldPtr& f) { static_cast<CRTTIFieldInt64&>(*f).SetCompression(K::NONE, 0, 5); }, ERTTIType::INT64, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetRTTITypeName(c.type));
        FieldPtr f = MakeNative(c.type);
        EXPECT_EQ(f->GetCompressionInfo(), nullptr);
        EXPECT_EQ(f->GetCompressedFieldType(), 0);
        c.set(f);
        const CCompressionInfo* info = f->GetCompressionInfo();
        ASSERT_NE(info, nullptr);
        // Every range layout ends in the count and the working word.
        const uint8_t* data = static_cast<const uint8_t*>(info->GetData());
        int32_t count = 0;
        uint32_t work = 1;
        std::memcpy(&count, data + info->GetDataSize() - 8, 4);
        std::memcpy(&work, data + info->GetDataSize() - 4, 4);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(work, 0u);
        EXPECT_EQ(f->GetCompressedFieldType(), info->GetType());
    }
}

TEST(CompressedFields, ComponentSettingsAndCopies)
{
    CRTTIFieldVec3Native f(0);
    f.SetVector3Compression(ECompressedFieldType::VEC3_COMPONENTS, -1, 1, 64, 0, 10, 32, -5, 5, -2);
    const CCompressionInfo* info = f.GetCompressionInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(f.GetCompressedFieldType(), ECompressedFieldType::VEC3_COMPONENTS);
    const SCompressionComponent* c = info->GetComponents(3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c[1].m_Max, 10.0f);
    EXPECT_EQ(c[2].m_Count, -2);

    // A copy owns its own setting.
    CRTTIFieldVec3Native copy(f);
    ASSERT_NE(copy.GetCompressionInfo(), nullptr);
    EXPECT_NE(copy.GetCompressionInfo(), info);
    EXPECT_EQ(copy.GetCompressionInfo()->GetComponents(3)[0].m_Count, 64);

    CRTTIFieldVec4Native four(0);
    four.SetVector4Compression(ECompressedFieldType::VEC4_COMPONENTS, 0, 1, 2, 0, 1, 3, 0, 1, 4, 0, 1, 5);
    EXPECT_EQ(four.GetCompressionInfo()->GetComponents(4)[3].m_Count, 5);
    // A second setting replaces the first.
    four.SetCompression(ECompressedFieldType::NONE, vec4(), vec4(1, 1, 1, 1));
    EXPECT_EQ(four.GetCompressedFieldType(), 0);
    ASSERT_NE(four.GetCompressionInfo()->GetRange<vec4>(), nullptr);
    EXPECT_EQ(four.GetCompressionInfo()->GetRange<vec4>()->m_Count, -1);
}
