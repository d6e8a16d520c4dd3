// Packed replicated state: mixed-radix segments and the bit and byte forms
// of class replication descriptions, including hostile and short buffers.
#include "RttiTestUtil.h"

#include "LogCapture.h"

#include "enginecore/net/BitStream.h"
#include "enginecore/net/RefCntBuffer.h"
#include "enginecore/rtti/RTTIFieldStorage.h"
#include "enginecore/rtti/replication/RttiInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rttitest;

namespace {

constexpr const char* REPL = "f:REPLICATE;";

/// A class over CValues whose replicated fields the test adds.
struct SFixture {
    CClasses classes;
    CRTTI* cls = classes.Add("CReplTest", 0x7101);
    CValues object;
    CValues other;

    SFixture()
    {
        object.m_Class = cls;
        other.m_Class = cls;
    }
    template <class F, class M>
    F* Add(const char* name, M CValues::*member)
    {
        F* f = MakeField<F>(name, member, REPL);
        cls->AddField(f);
        return f;
    }
    std::vector<uint8_t> Pack(int length = 64)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(length), 0xEE);
        const int n = object.ToBufferReplicated(bytes.data(), length);
        bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return bytes;
    }
};

} // namespace

TEST(BitStream, WritesLeastSignificantBitFirstAndRefusesOverrun)
{
    uint8_t bytes[2] = {0, 0};
    Net::CBitWriter w(bytes, 2);
    EXPECT_TRUE(w.Write(0x5, 3));
    EXPECT_TRUE(w.Write(0x1FF, 9));
    EXPECT_EQ(bytes[0], 0xFD); // 101 then eight ones from bit 3
    EXPECT_EQ(bytes[1], 0x0F);
    EXPECT_FALSE(w.Write(0x3F, 5)); // 12 + 5 > 16 bits
    EXPECT_EQ(bytes[1], 0x0F);
    Net::CBitReader r(bytes, 2);
    EXPECT_EQ(r.Read(3), 0x5u);
    EXPECT_EQ(r.Read(9), 0x1FFu);
    EXPECT_EQ(r.Read(5), 0u);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(Net::BitLength32(0), 0u);
    EXPECT_EQ(Net::BitLength32(255), 8u);
    EXPECT_EQ(Net::BitLength64(256), 9u);
}

TEST(RefCntBuffer, SharesAndKeepsOnlyAnOwnBlockOfTheSameLength)
{
    Net::RefCntBuffer a;
    ASSERT_TRUE(a.Resize(8));
    uint8_t* block = a.GetData();
    EXPECT_TRUE(a.Resize(8));
    EXPECT_EQ(a.GetData(), block);
    {
        Net::RefCntBuffer b = a;
        EXPECT_EQ(a.GetRefCount(), 2u);
        EXPECT_TRUE(b.Resize(8)); // shared: b gets its own block
        EXPECT_NE(b.GetData(), block);
        EXPECT_EQ(a.GetRefCount(), 1u);
    }
    EXPECT_TRUE(a.Resize(16));
    EXPECT_EQ(a.GetLength(), 16u);
    a.Resize(0);
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(ReplicatedBuffer, TwoSmallRangesShareOneByte)
{
    SFixture fx;
    fx.Add<CRTTIFieldIntNative>("a", &CValues::m_Int)->SetCompression(ECompressedFieldType::INT_RANGE, 0, 3);
    fx.Add<CRTTIFieldUCharNative>("b", &CValues::m_UChar)
        ->SetCompression(ECompressedFieldType::UCHAR_RANGE, uint8_t(10), uint8_t(17));
    fx.object.m_Int = 2;
    fx.object.m_UChar = 15;
    const std::vector<uint8_t> bytes = fx.Pack();
    ASSERT_EQ(bytes.size(), 1u);
    EXPECT_EQ(bytes[0], 2 + 4 * 5);
    EXPECT_EQ(fx.object.GetBufferReplicatedDataSize(), 1);
    // A fresh object reads it without any earlier packing of its own.
    EXPECT_EQ(fx.other.FromBufferReplicated(bytes.data(), 1), 1);
    EXPECT_EQ(fx.other.m_Int, 2);
    EXPECT_EQ(fx.other.m_UChar, 15);
}

TEST(ReplicatedBuffer, RawFieldClosesTheGroupBeforeIt)
{
    SFixture fx;
    fx.Add<CRTTIFieldIntNative>("a", &CValues::m_Int)->SetCompression(ECompressedFieldType::INT_RANGE, 0, 3);
    fx.Add<CRTTIFieldShortNative>("raw", &CValues::m_Short);
    fx.Add<CRTTIFieldBoolNative>("b", &CValues::m_Bool)->SetCompression(ECompressedFieldType::BOOL_RANGE, false, true);
    fx.object.m_Int = 3;
    fx.object.m_Short = -2;
    fx.object.m_Bool = true;
    const std::vector<uint8_t> bytes = fx.Pack();
    // 2 bits, 16 raw bits, 1 bit: 19 bits in 3 bytes.
    ASSERT_EQ(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 0x3 | (0xFE << 2 & 0xFF));
    ASSERT_EQ(fx.other.FromBufferReplicated(bytes.data(), 3), 3);
    EXPECT_EQ(fx.other.m_Int, 3);
    EXPECT_EQ(fx.other.m_Short, -2);
    EXPECT_TRUE(fx.other.m_Bool);
}

TEST(ReplicatedBuffer, LargeRangesAndFullIntRangeUse32BitGroups)
{
    SFixture fx;
    fx.Add<CRTTIFieldIntNative>("a", &CValues::m_Int)->SetCompression(ECompressedFieldType::INT_RANGE, 0, 49999);
    fx.Add<CRTTIFieldUIntNative>("b", &CValues::m_UInt)->SetCompression(ECompressedFieldType::UINT_RANGE, 0u, 49999u);
    fx.object.m_Int = 49999;
    fx.object.m_UInt = 12345;
    std::vector<uint8_t> bytes = fx.Pack();
    ASSERT_EQ(bytes.size(), 4u);
    ASSERT_EQ(fx.other.FromBufferReplicated(bytes.data(), 4), 4);
    EXPECT_EQ(fx.other.m_Int, 49999);
    EXPECT_EQ(fx.other.m_UInt, 12345u);

    // The whole int range counts 2^32 values (its count wrapped to 0).
    SFixture full;
    full.Add<CRTTIFieldIntNative>("a", &CValues::m_Int)
        ->SetCompression(ECompressedFieldType::INT_RANGE, std::numeric_limits<int32_t>::min(),
                         std::numeric_limits<int32_t>::max());
    full.Add<CRTTIFieldUCharNative>("b", &CValues::m_UChar)
        ->SetCompression(ECompressedFieldType::UCHAR_RANGE, uint8_t(0), uint8_t(1));
    full.object.m_Int = -7;
    full.object.m_UChar = 1;
    bytes = full.Pack();
    ASSERT_EQ(bytes.size(), 5u);
    ASSERT_EQ(full.other.FromBufferReplicated(bytes.data(), 5), 5);
    EXPECT_EQ(full.other.m_Int, -7);
    EXPECT_EQ(full.other.m_UChar, 1);
}

TEST(ReplicatedBuffer, FloatsQuantiseAndClampToTheirBounds)
{
    struct SCase {
        float m_In;
        float m_Out;
    };
    const SCase cases[] = {{0.34f, 0.3f}, {-5.0f, 0.0f}, {7.0f, 1.0f}, {std::nanf(""), 0.0f}, {1.0f, 1.0f}};
    for (const SCase& c : cases) {
        SFixture fx;
        fx.Add<CRTTIFieldFloatNative>("f", &CValues::m_Float)
            ->SetCompression(ECompressedFieldType::FLOAT_RANGE, 0.0f, 1.0f, 11);
        fx.object.m_Float = c.m_In;
        const std::vector<uint8_t> bytes = fx.Pack();
        ASSERT_EQ(bytes.size(), 1u);
        ASSERT_EQ(fx.other.FromBufferReplicated(bytes.data(), 1), 1);
        EXPECT_NEAR(fx.other.m_Float, c.m_Out, 1e-6f) << c.m_In;
    }
}

TEST(ReplicatedBuffer, DegenerateRangesCarryNothingAndNeverDivideByZero)
{
    SFixture fx;
    fx.Add<CRTTIFieldFloatNative>("f", &CValues::m_Float)
        ->SetCompression(ECompressedFieldType::FLOAT_RANGE, 0.0f, 10.0f, 1);
    fx.Add<CRTTIFieldIntNative>("i", &CValues::m_Int)->SetCompression(ECompressedFieldType::INT_RANGE, 5, 5);
    fx.Add<CRTTIFieldVec3Native>("v", &CValues::m_Vec3)
        ->SetVector3Compression(ECompressedFieldType::VEC3_COMPONENTS, 1.0f, 1.0f, 8, 0.0f, 4.0f, 5, 2.0f, 0.0f, 3);
    fx.object.m_Float = 3.0f;
    fx.object.m_Int = 99;
    fx.object.m_Vec3 = vec3(9.0f, 2.0f, 9.0f);
    const std::vector<uint8_t> bytes = fx.Pack();
    ASSERT_EQ(bytes.size(), 1u); // only y: 5 values in 3 bits
    ASSERT_EQ(fx.other.FromBufferReplicated(bytes.data(), 1), 1);
    EXPECT_EQ(fx.other.m_Float, 0.0f);
    EXPECT_EQ(fx.other.m_Int, 5);
    EXPECT_EQ(fx.other.m_Vec3.y, 2.0f);
}

TEST(ReplicatedBuffer, ShortAndHostileBuffersAreRefused)
{
    SFixture fx;
    fx.Add<CRTTIFieldIntNative>("a", &CValues::m_Int)->SetCompression(ECompressedFieldType::INT_RANGE, 0, 2);
    fx.Add<CRTTIFieldDoubleNative>("d", &CValues::m_Double);
    fx.object.m_Int = 1;
    fx.object.m_Double = 2.5;
    testsupport::CLogCapture log;
    uint8_t small[4] = {};
    EXPECT_EQ(fx.object.ToBufferReplicated(small, 4), -1);
    const std::vector<uint8_t> bytes = fx.Pack();
    ASSERT_EQ(bytes.size(), 9u);
    fx.other.m_Double = 7.0;
    EXPECT_EQ(fx.other.FromBufferReplicated(bytes.data(), 8), -1);
    EXPECT_EQ(fx.other.m_Double, 7.0);
    EXPECT_EQ(fx.other.FromBufferReplicated(nullptr, 9), -1);
    // A digit beyond the value count wraps inside the range.
    std::vector<uint8_t> hostile = bytes;
    hostile[0] |= 0x3;
    ASSERT_EQ(fx.other.FromBufferReplicated(hostile.data(), 9), 9);
    EXPECT_EQ(fx.other.m_Int, 0);
    EXPECT_TRUE(log.Contains("ERRR"));
}

TEST(ReplicatedBuffer, EachClassOfTheChainIsItsOwnSegment)
{
    CClasses classes;
    CRTTI* base = classes.Add("CReplBase", 0x7102);
    CRTTI* derived = classes.Add("CReplDerived", 0x7103, base);
    CRTTI* empty = classes.Add("CReplEmpty", 0x7104, derived);
    base->AddField(MakeField<CRTTIFieldBoolNative>("b", &CValues::m_Bool, REPL));
    static_cast<CRTTIFieldBoolNative*>(const_cast<CRTTIField*>(base->GetReplicatedFields()[0]))
        ->SetCompression(ECompressedFieldType::BOOL_RANGE, false, true);
    derived->AddField(MakeField<CRTTIFieldUCharNative>("c", &CValues::m_UChar, REPL));
    CValues a;
    CValues b;
    a.m_Class = empty;
    b.m_Class = empty;
    a.m_Bool = true;
    a.m_UChar = 200;
    uint8_t bytes[8] = {};
    EXPECT_EQ(a.ToBufferReplicated(bytes, 8), 2);
    EXPECT_EQ(bytes[0], 200);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(b.FromBufferReplicated(bytes, 2), 2);
    EXPECT_TRUE(b.m_Bool);
    EXPECT_EQ(b.m_UChar, 200);
}

// ---- class replication descriptions ----------------------------------------------------

namespace {

struct SInfoFixture : SFixture {
    Net::Repl::CRttiInfo info{cls};
    void Init()
    {
        cls->PrepareReplicatedFields();
        info.LinkToBase();
        info.Initialize(&object);
    }
};

} // namespace

TEST(RttiInfo, AdjacentFieldsMergeIntoOneCopyRange)
{
    ksl::vector<Net::Repl::CRttiInfo::SCopyRange> ranges;
    ranges.push_back({20, 4, nullptr, nullptr});
    ranges.push_back({16, 4, nullptr, nullptr});
    ranges.push_back({28, 4, nullptr, nullptr});
    Net::Repl::CRttiInfo::MergeCopyRanges(ranges);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].m_Offset, 16u);
    EXPECT_EQ(ranges[0].m_Size, 8u);
    EXPECT_EQ(ranges[1].m_Offset, 28u);
}

TEST(RttiInfo, ByteFormCopiesPlainValuesAndNeverTextOrPointers)
{
    SInfoFixture fx;
    fx.Add<CRTTIFieldIntNative>("i", &CValues::m_Int);
    fx.Add<CRTTIFieldUIntNative>("u", &CValues::m_UInt);
    CRTTIField* text = MakeField<CRTTIFieldStringNative>("s", &CValues::m_String, REPL);
    fx.cls->AddField(text);
    fx.Init();
    ASSERT_EQ(fx.info.GetCopyRanges().size(), 1u);
    EXPECT_EQ(fx.info.GetCopyRanges()[0].m_Size, 8u);
    ASSERT_EQ(fx.info.GetOtherFields().size(), 1u);
    EXPECT_EQ(fx.info.GetOtherFields()[0], text);
    // The text goes in its own byte form: an empty text is its zero byte.
    const int size = fx.info.GetDataSize(false);
    EXPECT_EQ(size, 8 + text->GetBufferDataSize(nullptr));
    EXPECT_EQ(fx.info.GetState(), Net::Repl::CRttiInfo::DEFAULTS_BUILT);

    fx.object.m_Int = -3;
    fx.object.m_UInt = 9;
    fx.other.m_String = "kept";
    Net::RefCntBuffer buffer;
    ASSERT_EQ(fx.info.WriteObject(&fx.object, buffer, false), size);
    ASSERT_EQ(fx.info.ReadObject(&fx.other, buffer, false), size);
    EXPECT_EQ(fx.other.m_Int, -3);
    EXPECT_EQ(fx.other.m_UInt, 9u);
    EXPECT_STREQ(fx.other.m_String.c_str(), "");

    // A text longer than the fixed form is refused, not written past the end.
    testsupport::CLogCapture log;
    fx.object.m_String = "too long";
    EXPECT_EQ(fx.info.WriteObject(&fx.object, buffer, false), 0);
    EXPECT_TRUE(log.Contains("ERRR"));
}

TEST(RttiInfo, BitFormSizesRoundTripsAndDefaultData)
{
    SInfoFixture fx;
    fx.Add<CRTTIFieldUCharNative>("full", &CValues::m_UChar)
        ->SetCompression(ECompressedFieldType::UCHAR_RANGE, uint8_t(0), uint8_t(255));
    fx.Add<CRTTIFieldBoolNative>("b", &CValues::m_Bool)->SetCompression(ECompressedFieldType::BOOL_RANGE, false, true);
    fx.Add<CRTTIFieldFloatNative>("none", &CValues::m_Float)
        ->SetCompression(ECompressedFieldType::FLOAT_RANGE, 0.0f, 10.0f, 1);
    fx.Add<CRTTIFieldVec3Native>("v", &CValues::m_Vec3)
        ->SetVector3Compression(ECompressedFieldType::VEC3_COMPONENTS, 0.0f, 1.0f, 11, 0.0f, 1.0f, 2, 0.0f, 0.0f, 9);
    fx.Add<CRTTIFieldShortNative>("raw", &CValues::m_Short);
    fx.object.m_UChar = 7;
    fx.Init();
    // 8 + 1 + 0 + (4 + 1 + 0) + 16 = 30 bits.
    EXPECT_EQ(fx.info.GetDataSize(true), 4);
    const Net::RefCntBuffer& defaults = fx.info.GetDefaultData(true);
    ASSERT_EQ(defaults.GetLength(), 4u);
    EXPECT_EQ(defaults.GetData()[0], 7);

    fx.object.m_UChar = 255;
    fx.object.m_Bool = true;
    fx.object.m_Float = 4.0f;
    fx.object.m_Vec3 = vec3(0.34f, 1.0f, 5.0f);
    fx.object.m_Short = -300;
    Net::RefCntBuffer buffer;
    ASSERT_EQ(fx.info.WriteObject(&fx.object, buffer, true), 4);
    ASSERT_EQ(fx.info.ReadObject(&fx.other, buffer, true), 4);
    EXPECT_EQ(fx.other.m_UChar, 255);
    EXPECT_TRUE(fx.other.m_Bool);
    EXPECT_EQ(fx.other.m_Float, 0.0f);
    EXPECT_NEAR(fx.other.m_Vec3.x, 0.3f, 1e-6f);
    EXPECT_EQ(fx.other.m_Vec3.y, 1.0f);
    EXPECT_EQ(fx.other.m_Vec3.z, 0.0f);
    EXPECT_EQ(fx.other.m_Short, -300);
}

TEST(RttiInfo, WrongLengthOrWrongObjectReadsNothing)
{
    SInfoFixture fx;
    fx.Add<CRTTIFieldIntNative>("i", &CValues::m_Int)->SetCompression(ECompressedFieldType::INT_RANGE, 0, 1000);
    fx.Add<CRTTIFieldDoubleNative>("d", &CValues::m_Double);
    fx.Init();
    fx.object.m_Int = 999;
    Net::RefCntBuffer good;
    ASSERT_EQ(fx.info.WriteObject(&fx.object, good, true), 10);
    Net::RefCntBuffer shorter;
    shorter.Resize(9);
    std::memcpy(shorter.GetData(), good.GetData(), 9);
    fx.other.m_Int = 5;
    EXPECT_EQ(fx.info.ReadObject(&fx.other, shorter, true), 0);
    EXPECT_EQ(fx.other.m_Int, 5);

    CClasses classes;
    CValues stranger;
    stranger.m_Class = classes.Add("CStranger", 0x7109);
    testsupport::CLogCapture log;
    EXPECT_EQ(fx.info.ReadObject(&stranger, good, false), 0);
    EXPECT_EQ(fx.info.WriteObject(nullptr, good, true), 0);

    // Range bits a peer set beyond the maximum read as the maximum.
    good.GetData()[0] = 0xFF;
    good.GetData()[1] |= 0x03;
    ASSERT_EQ(fx.info.ReadObject(&fx.other, good, true), 10);
    EXPECT_EQ(fx.other.m_Int, 1000);
}

TEST(RttiInfo, InstalledHooksGiveReplicatedClassesLinkedDescriptions)
{
    Net::Repl::InstallRttiInfoHooks();
    CClasses classes;
    CRTTI* base = classes.Add("CHookBase", 0x710A);
    CRTTI* derived = classes.Add("CHookDerived", 0x710B, base);
    base->AddField(MakeField<CRTTIFieldIntNative>("i", &CValues::m_Int, REPL));
    derived->AddField(MakeField<CRTTIFieldFloatNative>("f", &CValues::m_Float, REPL));
    for (CRTTI* c : {base, derived})
        c->NetInfoCreate();
    for (CRTTI* c : {base, derived}) {
        c->NetInfoPreInitialize();
        CRTTI::GetNetInfoHooks().m_LinkToAncestor(c->GetNetInfo(), c);
    }
    for (CRTTI* c : {base, derived})
        c->NetInfoInitialize();
    ASSERT_NE(derived->GetNetInfo(), nullptr);
    EXPECT_EQ(derived->GetNetInfo()->GetBase(), base->GetNetInfo());
    EXPECT_EQ(derived->GetNetInfo()->GetDataSize(false), 8);
    EXPECT_EQ(derived->GetNetInfo()->GetClassId(), 0x710B);
    CRTTI::SetNetInfoHooks(SRTTINetInfoHooks{});
}
