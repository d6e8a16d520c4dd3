#include "enginecore/kernel/ClassWriter.h"

#include "vfsys/fs/File.h"

#include "LogCapture.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ToBytes(const ksl::vector<unsigned char>& v) { return Bytes(v.begin(), v.end()); }

uint32_t U32(const Bytes& b, size_t at, bool bigEndian = false)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(b.at(at + i)) << (bigEndian ? 8 * (3 - i) : 8 * i);
    return v;
}

struct SWriter {
    explicit SWriter(uint32_t platform) : w(CreateClassWriter(platform)) {}
    ~SWriter() { DestroyClassWriter(w); }
    bool Image()
    {
        ksl::vector<unsigned char> d, h;
        if (!w->Finish(false) || !w->WriteToBuffers(d, h))
            return false;
        data = ToBytes(d);
        header = ToBytes(h);
        return true;
    }
    IClassWriter* w;
    Bytes data;
    Bytes header;
};

// A polymorphic root {vtable, int32 7, double 1.5, pointer to leaf} and a
// plain leaf {int32 9}.
struct SLeaf {
    int32_t m_Value = 9;
};
struct SRoot {
    int32_t m_A = 7;
    double m_D = 1.5;
    SLeaf* m_Leaf = nullptr;
};

void WriteRootAndLeaf(IClassWriter* w, const SRoot& root)
{
    ClassWriterObjectGuard object = w->BeginObject(&root, false, 1, 0);
    ASSERT_TRUE(object.IsNew());
    {
        w->SetCompleteClass();
        ClassWriterClassGuard frame = w->BeginClass(0x1234, 32, 1, 1, 8);
        w->WriteInt32(root.m_A);
        w->WriteDouble(root.m_D);
        w->WritePointer(root.m_Leaf);
    }
    ClassWriterObjectGuard leaf = w->BeginObject(root.m_Leaf, false, 1, 0);
    ASSERT_TRUE(leaf.IsNew());
    ClassWriterClassGuard frame = w->BeginClass(0x55, 4, 0, 0, 4);
    w->WriteInt32(root.m_Leaf->m_Value);
}

} // namespace

TEST(ClassWriter, PlatformNames)
{
    const char* names[] = {"Win32", "Xenon", "Win64", "Cell", "Cafe", "Durango", "Orbis", "Linux32", "Linux64"};
    for (uint32_t id = 0; id < 9; ++id) {
        SCOPED_TRACE(id);
        EXPECT_STREQ(GetPlatformName(id).c_str(), names[id]);
        IClassWriter* w = CreateClassWriter(id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetPlatform(), id);
        DestroyClassWriter(w);
    }
    EXPECT_STREQ(GetPlatformName(9).c_str(), "Unknown_Platform");
    EXPECT_STREQ(GetPlatformName(0xFFFFFFFFu).c_str(), "Unknown_Platform");
    EXPECT_EQ(CreateClassWriter(9), nullptr);
}

// The same object on a little-endian and a big-endian 32-bit platform with
// padding after the vtable pointer, and on the engine's own platform.
TEST(ClassWriter, SmallObjectBytes)
{
    struct Case {
        uint32_t platform;
        bool big;
        Bytes data;
    };
    const Case cases[] = {
        {EClassWriterPlatform::WIN32_, false, {0, 0, 0, 0, 0,    0,    0,  0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0xF8, 0x3F, 33, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0}},
        {EClassWriterPlatform::XENON, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 7, 0, 0, 0, 0, 0x3F, 0xF8,
                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 33, 0, 0, 0, 0, 0, 0, 0,    9}},
        {EClassWriterPlatform::LINUX64, false, {0, 0, 0, 0, 0,    0,    0,  0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0, 0, 0, 0, 0xF8, 0x3F, 33, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetPlatformName(c.platform).c_str());
        SLeaf leaf;
        SRoot root;
        root.m_Leaf = &leaf;
        SWriter sw(c.platform);
        WriteRootAndLeaf(sw.w, root);
        ASSERT_TRUE(sw.Image());
        EXPECT_EQ(sw.data, c.data);
        ASSERT_EQ(sw.header.size(), 4u * (3 + 2 * 3 + 1 + 1));
        const uint32_t expected[] = {36, 2, 0, 0, 0x1234, 1, 32, 0x55, 1, 1, 24};
        for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
            EXPECT_EQ(U32(sw.header, 4 * i, c.big), expected[i]) << "header word " << i;
    }
}

TEST(ClassWriter, FirstWritesAlign)
{
    {
        // A 64-bit integer written first lands at offset 0.
        SWriter sw(EClassWriterPlatform::WIN32_);
        int64_t value = -2;
        {
            ClassWriterObjectGuard o = sw.w->BeginObject(&value, false, 1, 0);
            ClassWriterClassGuard f = sw.w->BeginClass(1, 8, 0, 0, 8);
            sw.w->WriteInt64(static_cast<long long>(value));
        }
        ASSERT_TRUE(sw.Image());
        EXPECT_EQ(sw.data, Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    }
    {
        // A 32-bit integer and a double land at 0 and 8 with 4 zero bytes between.
        SWriter sw(EClassWriterPlatform::WIN32_);
        int value = 0;
        {
            ClassWriterObjectGuard o = sw.w->BeginObject(&value, false, 1, 0);
            ClassWriterClassGuard f = sw.w->BeginClass(1, 16, 0, 0, 8);
            sw.w->WriteInt32(int32_t(0x01020304));
            sw.w->WriteDouble(2.0);
        }
        ASSERT_TRUE(sw.Image());
        EXPECT_EQ(sw.data, Bytes({4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}));
    }
}

TEST(ClassWriter, LayoutSizes)
{
    using namespace ClassLayout;
    static const uint64_t intChar[] = {Scalar(EClassLayoutType::INT), Scalar(EClassLayoutType::CHAR), 0};
    static const uint64_t derived[] = {Base(), Ref(intChar), Scalar(EClassLayoutType::CHAR), 0};
    static const uint64_t holder[] = {Nested(), Ref(intChar), Scalar(EClassLayoutType::CHAR), 0};
    static const uint64_t array3[] = {NestedArray(3), Ref(intChar), 0};
    static const uint64_t ptr[] = {Scalar(EClassLayoutType::VTABLE), Scalar(EClassLayoutType::POINTER), 0};
    static const uint64_t mtx[] = {Scalar(EClassLayoutType::CHAR), Scalar(EClassLayoutType::MTX44), 0};
    static const uint64_t aligned[] = {Scalar(EClassLayoutType::CHAR), Aligned(EClassLayoutType::INT, 16), 0};
    static const uint64_t ptrAlign[] = {Scalar(EClassLayoutType::CHAR), PointerAlign(), Scalar(EClassLayoutType::CHAR),
                                        0};
    static const uint64_t vectors[] = {Scalars(EClassLayoutType::VEC3, 2), Scalar(EClassLayoutType::VEC2), 0};

    struct Case {
        const char* name;
        const uint64_t* desc;
        uint32_t platform;
        bool asBase;
        uint32_t size;
        uint32_t alignment;
    };
    const Case cases[] = {
        {"int+char as base, Cell", intChar, EClassWriterPlatform::CELL, true, 5, 4},
        {"int+char complete, Cell", intChar, EClassWriterPlatform::CELL, false, 8, 4},
        {"int+char as base, Win32", intChar, EClassWriterPlatform::WIN32_, true, 8, 4},
        {"int+char complete, Win32", intChar, EClassWriterPlatform::WIN32_, false, 8, 4},
        {"derived reuses tail, Cell", derived, EClassWriterPlatform::CELL, false, 8, 4},
        {"derived reuses tail, Linux64", derived, EClassWriterPlatform::LINUX64, false, 8, 4},
        {"derived, Win64", derived, EClassWriterPlatform::WIN64, false, 12, 4},
        {"nested member is complete, Cell", holder, EClassWriterPlatform::CELL, false, 12, 4},
        {"array of three, Cell", array3, EClassWriterPlatform::CELL, false, 24, 4},
        {"pointers, Win32", ptr, EClassWriterPlatform::WIN32_, false, 8, 4},
        {"pointers, Linux64", ptr, EClassWriterPlatform::LINUX64, false, 16, 8},
        {"pointers, Orbis", ptr, EClassWriterPlatform::ORBIS, false, 16, 8},
        {"mtx44 aligned to 16", mtx, EClassWriterPlatform::LINUX64, false, 80, 16},
        {"alignment override", aligned, EClassWriterPlatform::WIN32_, false, 32, 16},
        {"pointer alignment word, Linux64", ptrAlign, EClassWriterPlatform::LINUX64, false, 9, 1},
        {"pointer alignment word, Win32", ptrAlign, EClassWriterPlatform::WIN32_, false, 5, 1},
        {"vec3 x2 + vec2", vectors, EClassWriterPlatform::XENON, false, 32, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t size = 0, alignment = 0;
        ASSERT_TRUE(Compute(c.platform, c.desc, c.asBase, size, alignment));
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(alignment, c.alignment);
    }

    // A descriptor that names itself is refused, not followed for ever.
    static uint64_t loop[] = {Base(), 0, 0};
    loop[1] = Ref(loop);
    uint32_t size = 1, alignment = 1;
    EXPECT_FALSE(Compute(EClassWriterPlatform::LINUX64, loop, false, size, alignment));
    EXPECT_EQ(size, 0u);
}

TEST(ClassWriter, EmptyVectorWritesNoBlock)
{
    SWriter sw(EClassWriterPlatform::LINUX64);
    ksl::vector<int32_t> empty(EMem::PARSER);
    int owner = 0;
    {
        ClassWriterObjectGuard o = sw.w->BeginObject(&owner, false, 1, 0);
        ClassWriterClassGuard f = sw.w->BeginClass(1, 24, 0, 0, 8);
        sw.w->WriteVector(empty);
    }
    ASSERT_TRUE(sw.Image());
    EXPECT_EQ(U32(sw.header, 4), 1u); // one object: no element block
    EXPECT_EQ(sw.data, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 57, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ClassWriter, VectorElementsFormOneArrayBlock)
{
    SWriter sw(EClassWriterPlatform::XENON);
    ksl::vector<int16_t> values;
    values.push_back(1);
    values.push_back(-2);
    int owner = 0;
    {
        ClassWriterObjectGuard o = sw.w->BeginObject(&owner, false, 1, 0);
        ClassWriterClassGuard f = sw.w->BeginClass(1, 16, 0, 0, 4);
        sw.w->WriteVector(values);
    }
    ASSERT_TRUE(sw.Image());
    ASSERT_EQ(U32(sw.header, 4, true), 2u);
    EXPECT_EQ(U32(sw.header, 12 + 12 + 4, true), 0xFFFFFFFFu); // plain data
    EXPECT_EQ(U32(sw.header, 12 + 12 + 8, true), 2u);          // element count
    EXPECT_EQ(U32(sw.data, 0, true), 17u);                     // pointer to offset 16, plus 1
    EXPECT_EQ(U32(sw.data, 4, true), 2u);
    EXPECT_EQ(Bytes(sw.data.begin() + 16, sw.data.end()), Bytes({0, 1, 0xFF, 0xFE}));
}

TEST(ClassWriter, EqualSharedTextsBecomeOneObject)
{
    SWriter sw(EClassWriterPlatform::LINUX64);
    char first[] = "name";
    char second[] = "name";
    char other[] = "else";
    int owner = 0;
    {
        ClassWriterObjectGuard o = sw.w->BeginObject(&owner, false, 1, 0);
        ClassWriterClassGuard f = sw.w->BeginClass(1, 24, 0, 0, 8);
        sw.w->WritePointer(first);
        sw.w->WritePointer(second);
        sw.w->WritePointer(other);
        sw.w->WriteSharedString(first, 0xA0000000u);
        sw.w->WriteSharedString(second, 0xA0000000u);
        sw.w->WriteSharedString(other, 0xA0000000u);
    }
    ASSERT_TRUE(sw.Image());
    EXPECT_EQ(U32(sw.header, 4), 3u); // the owner and two texts
    EXPECT_EQ(U32(sw.data, 0), U32(sw.data, 8));
    EXPECT_NE(U32(sw.data, 0), U32(sw.data, 16));
    EXPECT_STREQ(reinterpret_cast<const char*>(sw.data.data() + U32(sw.data, 0) - 1), "name");
    EXPECT_STREQ(reinterpret_cast<const char*>(sw.data.data() + U32(sw.data, 16) - 1), "else");
}

TEST(ClassWriter, ObjectWrittenTwiceAppearsOnce)
{
    SWriter sw(EClassWriterPlatform::LINUX64);
    SLeaf leaf;
    int owner = 0;
    {
        ClassWriterObjectGuard o = sw.w->BeginObject(&owner, false, 1, 0);
        ClassWriterClassGuard f = sw.w->BeginClass(1, 16, 0, 0, 8);
        sw.w->WritePointer(&leaf);
        sw.w->WritePointer(&leaf);
        for (int i = 0; i < 2; ++i) {
            ClassWriterObjectGuard l = sw.w->BeginObject(&leaf, false, 1, 0);
            EXPECT_EQ(l.IsNew(), i == 0);
            if (l.IsNew()) {
                ClassWriterClassGuard lf = sw.w->BeginClass(2, 4, 0, 0, 4);
                sw.w->WriteInt32(leaf.m_Value);
            }
        }
    }
    ASSERT_TRUE(sw.Image());
    EXPECT_EQ(U32(sw.header, 4), 2u);
    EXPECT_EQ(U32(sw.data, 0), 17u);
    EXPECT_EQ(U32(sw.data, 8), 17u);
}

TEST(ClassWriter, StringWritesLengthAndTextBlock)
{
    SWriter sw(EClassWriterPlatform::LINUX64);
    ksl::string s;
    s.reserve(10);
    s.assign("abc");
    ASSERT_EQ(s.capacity(), 10u);
    ksl::string empty;
    int owner = 0;
    {
        ClassWriterObjectGuard o = sw.w->BeginObject(&owner, false, 1, 0);
        ClassWriterClassGuard f = sw.w->BeginClass(1, 32, 0, 0, 8);
        sw.w->WriteString(s);
        sw.w->WriteString(empty);
    }
    ASSERT_TRUE(sw.Image());
    ASSERT_EQ(U32(sw.header, 4), 2u);
    EXPECT_EQ(U32(sw.data, 0), 33u);
    EXPECT_EQ(U32(sw.data, 8), 3u);
    EXPECT_EQ(U32(sw.data, 12), 3u);
    EXPECT_EQ(Bytes(sw.data.begin() + 16, sw.data.begin() + 32), Bytes(16, 0)); // empty: null, 0, 0
    EXPECT_EQ(Bytes(sw.data.begin() + 32, sw.data.end()), Bytes({'a', 'b', 'c', 0}));
}

TEST(ClassWriter, SizeMismatchIsLoggedDumpedAndCorrected)
{
    testsupport::CLogCapture log;
    SWriter sw(EClassWriterPlatform::WIN32_);
    int32_t owner[3] = {7, 0, 0}; // the memory dump reads the declared size
    {
        ClassWriterObjectGuard o = sw.w->BeginObject(owner, false, 1, 0);
        ClassWriterClassGuard f = sw.w->BeginClass(0xABCD, 12, 0, 0, 4);
        sw.w->WriteInt32(int32_t(7));
    }
    ASSERT_TRUE(sw.Image());
    EXPECT_EQ(sw.data, Bytes({7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(log.Contains("ERROR [ClassWriterBase::EndObjectArray] Data size mismatch writing object of class "
                             "0000ABCD, probably some fields are missing [4 saved, 12 expected]!"));
    EXPECT_TRUE(log.Contains("ClassWriter storage dump:"));
    // A partial row: the group shown last byte first, padding, then the bytes.
    EXPECT_TRUE(log.Contains("0x0000:     00000007" + std::string(27, ' ') + "     07 00 00 00 "));
    EXPECT_TRUE(log.Contains("Object(s) memory dump:"));
}

TEST(ClassWriter, UnresolvedPointerFailsAndGivesNoImage)
{
    testsupport::CLogCapture log;
    SWriter sw(EClassWriterPlatform::LINUX64);
    SLeaf missing;
    int owner = 0;
    {
        ClassWriterObjectGuard o = sw.w->BeginObject(&owner, false, 1, 0);
        ClassWriterClassGuard f = sw.w->BeginClass(1, 8, 0, 0, 8);
        sw.w->WritePointer(&missing);
    }
    EXPECT_FALSE(sw.w->Finish(false));
    ksl::vector<unsigned char> d, h;
    EXPECT_FALSE(sw.w->WriteToBuffers(d, h));
    EXPECT_TRUE(d.empty());
    EXPECT_TRUE(h.empty());
    EXPECT_TRUE(log.Contains("Cannot find object for pointer"));
}

TEST(ClassWriter, BlockStackIsBounded)
{
    testsupport::CLogCapture log;
    SWriter sw(EClassWriterPlatform::LINUX64);
    static int objects[300];
    std::vector<ClassWriterObjectGuard> open;
    open.reserve(300);
    for (int i = 0; i < 300; ++i) {
        open.push_back(sw.w->BeginObject(&objects[i], false, 1, 0));
        EXPECT_EQ(open.back().IsNew(), i < 256) << i;
        if (open.back().IsNew()) {
            {
                ClassWriterClassGuard f = sw.w->BeginClass(1, 4, 0, 0, 4);
            }
            sw.w->WriteInt32(int32_t(i));
        }
    }
    while (!open.empty())
        open.pop_back();
    EXPECT_FALSE(sw.w->Finish(false));
    EXPECT_TRUE(log.Contains("objects nested deeper than 256"));
}

TEST(ClassWriter, WritesWithoutAnObjectOrAfterFinishAreRefused)
{
    testsupport::CLogCapture log;
    {
        SWriter sw(EClassWriterPlatform::LINUX64);
        sw.w->WriteInt32(int32_t(1));
        EXPECT_FALSE(sw.w->Finish(false));
        EXPECT_TRUE(log.Contains("write with no object open"));
    }
    {
        SWriter sw(EClassWriterPlatform::LINUX64);
        int owner = 0;
        {
            ClassWriterObjectGuard o = sw.w->BeginObject(&owner, false, 1, 0);
            ClassWriterClassGuard f = sw.w->BeginClass(1, 4, 0, 0, 4);
            sw.w->WriteInt32(int32_t(1));
        }
        ASSERT_TRUE(sw.w->Finish(false));
        int late = 0;
        EXPECT_FALSE(sw.w->RegisterObject(&late, 1, false, 1, 0));
        EXPECT_TRUE(sw.Image()); // the finished image is still whole
        EXPECT_EQ(sw.data.size(), 4u);
    }
}

TEST(ClassWriter, FrontObjectsComeFirst)
{
    SWriter sw(EClassWriterPlatform::LINUX64);
    int a = 1, b = 2, c = 3;
    for (int* p : {&a, &b, &c}) {
        ClassWriterObjectGuard o = sw.w->BeginObject(p, p == &c, 1, 0);
        ClassWriterClassGuard f = sw.w->BeginClass(uint32_t(*p), 4, 0, 0, 4);
        sw.w->WriteInt32(int32_t(*p));
    }
    ASSERT_TRUE(sw.Image());
    EXPECT_EQ(U32(sw.header, 8), 1u);  // one front object
    EXPECT_EQ(U32(sw.header, 16), 3u); // the first entry is c
    EXPECT_EQ(sw.data, Bytes({3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));
}

// A class frame with the tail flag writes into the tail buffer, which is
// appended to the object when it ends; a second frame of the same class
// in that object is dropped.
TEST(ClassWriter, TailFramesAreWrittenOnce)
{
    SWriter sw(EClassWriterPlatform::CELL);
    int owner = 0;
    {
        ClassWriterObjectGuard o = sw.w->BeginObject(&owner, false, 1, 0);
        ClassWriterClassGuard f = sw.w->BeginClass(1, 0, 0, 0, 4);
        sw.w->WriteInt32(int32_t(0x11));
        for (int i = 0; i < 2; ++i) {
            ClassWriterClassGuard t = sw.w->BeginClass(0x77, 0, 0, 4, 4);
            sw.w->WriteInt32(int32_t(0x22 + i));
        }
        sw.w->WriteInt32(int32_t(0x33));
    }
    ASSERT_TRUE(sw.Image());
    EXPECT_EQ(sw.data, Bytes({0, 0, 0, 0x11, 0, 0, 0, 0x33, 0, 0, 0, 0x22}));
}

namespace {

// A file that keeps what is written to it, up to an optional limit.
class CMemoryFile : public fs::ifile {
public:
    explicit CMemoryFile(size_t limit = SIZE_MAX) : m_Limit(limit) {}
    bool open(const char*, EFSMode::TYPE, FFSOpenFlags::FLAGS) override { return true; }
    void close() override {}
    uint64_t length() override { return m_Bytes.size(); }
    uint64_t tell() override { return m_Bytes.size(); }
    bool seek(int64_t, EFSSeek::TYPE) override { return false; }
    uint64_t read(void*, uint64_t) override { return 0; }
    uint64_t write(const void* buffer, uint64_t size) override
    {
        const size_t n = size < m_Limit - m_Bytes.size() ? size_t(size) : m_Limit - m_Bytes.size();
        m_Bytes.insert(m_Bytes.end(), static_cast<const unsigned char*>(buffer),
                       static_cast<const unsigned char*>(buffer) + n);
        return n;
    }
    void set_eof() override {}
    const char* name() override { return "memory"; }

    Bytes m_Bytes;
    size_t m_Limit;
};

} // namespace

TEST(ClassWriter, WriteToFilesWritesTheImage)
{
    SLeaf leaf;
    SRoot root;
    root.m_Leaf = &leaf;
    SWriter sw(EClassWriterPlatform::XENON);
    WriteRootAndLeaf(sw.w, root);
    CMemoryFile data, header;
    EXPECT_FALSE(sw.w->WriteToFiles(&data, &header)); // not finished yet
    ASSERT_TRUE(sw.Image());
    ASSERT_TRUE(sw.w->WriteToFiles(&data, &header));
    EXPECT_EQ(data.m_Bytes, sw.data);
    EXPECT_EQ(header.m_Bytes, sw.header);

    testsupport::CLogCapture log;
    CMemoryFile full(10), other;
    EXPECT_FALSE(sw.w->WriteToFiles(&full, &other));
    EXPECT_TRUE(log.Contains("short write"));
}
