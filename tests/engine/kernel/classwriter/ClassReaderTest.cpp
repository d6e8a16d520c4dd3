#include "enginecore/kernel/ClassReader.h"
#include "enginecore/kernel/ClassWriter.h"

#include "LogCapture.h"

#include "ksl/vector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The data stream in 16-byte aligned memory, as the loading code keeps it.
struct SAligned {
    explicit SAligned(const Bytes& bytes) : m_Size(bytes.size())
    {
        m_Data = static_cast<unsigned char*>(std::aligned_alloc(16, (bytes.size() + 31) / 16 * 16));
        std::memcpy(m_Data, bytes.data(), bytes.size());
    }
    ~SAligned() { std::free(m_Data); }
    unsigned char* m_Data;
    size_t m_Size;
};

struct SLeaf {
    int32_t m_Value = 9;
};

// Root {vtable, int32 7, double 1.5, leaf, leaf} (40 bytes) and leaf {9} at 40.
void MakeImage(Bytes& data, Bytes& header)
{
    SLeaf leaf;
    char root = 0;
    IClassWriter* w = CreateClassWriter(EClassWriterPlatform::LINUX64);
    {
        ClassWriterObjectGuard o = w->BeginObject(&root, false, 1, 0);
        {
            ClassWriterClassGuard f = w->BeginClass(0x1234, 40, 1, 1, 8);
            w->WriteInt32(int32_t(7));
            w->WriteDouble(1.5);
            w->WritePointer(&leaf);
            w->WritePointer(&leaf);
        }
        ClassWriterObjectGuard l = w->BeginObject(&leaf, false, 1, 0);
        ClassWriterClassGuard f = w->BeginClass(0x55, 4, 0, 0, 4);
        w->WriteInt32(leaf.m_Value);
    }
    ksl::vector<unsigned char> d, h;
    ASSERT_TRUE(w->Finish(false));
    ASSERT_TRUE(w->WriteToBuffers(d, h));
    DestroyClassWriter(w);
    data.assign(d.begin(), d.end());
    header.assign(h.begin(), h.end());
}

void PutU32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

struct SCalls {
    std::vector<uint32_t> m_Ids;
    bool m_Answer = true;
};

bool Record(void* object, uint32_t classId, uint32_t count, void* user)
{
    SCalls* calls = static_cast<SCalls*>(user);
    calls->m_Ids.push_back(classId);
    return calls->m_Answer;
}

} // namespace

TEST(ClassReader, ResolveTurnsOffsetsIntoAddresses)
{
    Bytes data, header;
    MakeImage(data, header);
    ASSERT_EQ(data.size(), 44u);
    SAligned image(data);
    ClassReader reader;
    ASSERT_TRUE(reader.Load(header.data(), header.size(), image.m_Data, image.m_Size));
    SCalls calls;
    ASSERT_TRUE(reader.Resolve(&Record, &calls));
    EXPECT_EQ(calls.m_Ids, std::vector<uint32_t>({0x1234, 0x55}));

    void* first = nullptr;
    void* second = nullptr;
    std::memcpy(&first, image.m_Data + 24, 8);
    std::memcpy(&second, image.m_Data + 32, 8);
    EXPECT_EQ(first, image.m_Data + 40);
    EXPECT_EQ(second, image.m_Data + 40);
    int32_t leaf = 0;
    std::memcpy(&leaf, first, 4);
    EXPECT_EQ(leaf, 9);

    // An image is resolved once: a second pass would add the base again.
    EXPECT_FALSE(reader.Resolve(nullptr, nullptr));
    EXPECT_EQ(reader.FindObject(image.m_Data + 40)->m_ClassId, 0x55u);
    EXPECT_EQ(reader.FindObject(image.m_Data + 41), nullptr);
}

TEST(ClassReader, DamagedImagesAreRefused)
{
    Bytes goodData, goodHeader;
    MakeImage(goodData, goodHeader);
    // Header words: size 0, count 4, front 8, entries at 12 (offset, id,
    // count) x2, pointer count at 36, pointer offsets at 40 and 44.
    struct Case {
        const char* name;
        std::function<void(Bytes& data, Bytes& header)> damage;
        bool loads;
    };
    const Case cases[] = {
        {"header truncated", [](Bytes&, Bytes& h) { h.resize(h.size() - 4); }, false},
        {"header too short for its words", [](Bytes&, Bytes& h) { h.resize(10); }, false},
        {"data size differs", [](Bytes&, Bytes& h) { PutU32(h, 0, 45); }, false},
        {"huge object count", [](Bytes&, Bytes& h) { PutU32(h, 4, 0xFFFFFFFFu); }, false},
        {"front count above object count", [](Bytes&, Bytes& h) { PutU32(h, 8, 3); }, false},
        {"object beyond the data", [](Bytes&, Bytes& h) { PutU32(h, 24, 1000); }, false},
        {"objects out of order", [](Bytes&, Bytes& h) { PutU32(h, 12, 41); }, false},
        {"pointer offset beyond the data", [](Bytes&, Bytes& h) { PutU32(h, 40, 0xFFFFFFF8u); }, false},
        {"pointer offset at the very end", [](Bytes&, Bytes& h) { PutU32(h, 40, 40); }, false},
        {"pointer offset misaligned", [](Bytes&, Bytes& h) { PutU32(h, 40, 25); }, false},
        {"pointer listed twice", [](Bytes&, Bytes& h) { PutU32(h, 44, 24); }, false},
        {"pointer value beyond the data", [](Bytes& d, Bytes&) { PutU32(d, 24, 200); }, true},
        {"pointer value with upper bits", [](Bytes& d, Bytes&) { PutU32(d, 28, 1); }, true},
        {"pointer into the middle of an object", [](Bytes& d, Bytes&) { PutU32(d, 32, 43); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CLogCapture log;
        Bytes data = goodData, header = goodHeader;
        c.damage(data, header);
        SAligned image(data);
        ClassReader reader;
        const bool loaded = reader.Load(header.data(), header.size(), image.m_Data, image.m_Size);
        EXPECT_EQ(loaded, c.loads);
        if (!loaded)
            continue;
        SCalls calls;
        EXPECT_FALSE(reader.Resolve(&Record, &calls));
        EXPECT_TRUE(calls.m_Ids.empty());
        // Nothing was changed before the damage was found.
        EXPECT_EQ(std::memcmp(image.m_Data, data.data(), data.size()), 0);
    }
}

TEST(ClassReader, MisalignedDataIsRefused)
{
    Bytes data, header;
    MakeImage(data, header);
    testsupport::CLogCapture log;
    std::vector<unsigned char> storage(data.size() + 16);
    unsigned char* p = storage.data();
    while ((reinterpret_cast<uintptr_t>(p) & 15) != 4)
        ++p;
    std::memcpy(p, data.data(), data.size());
    ClassReader reader;
    EXPECT_FALSE(reader.Load(header.data(), header.size(), p, data.size()));
}

TEST(ClassReader, UnknownClassStopsResolve)
{
    Bytes data, header;
    MakeImage(data, header);
    SAligned image(data);
    testsupport::CLogCapture log;
    ClassReader reader;
    ASSERT_TRUE(reader.Load(header.data(), header.size(), image.m_Data, image.m_Size));
    SCalls calls;
    calls.m_Answer = false;
    EXPECT_FALSE(reader.Resolve(&Record, &calls));
    EXPECT_EQ(calls.m_Ids.size(), 1u);
    EXPECT_TRUE(log.Contains("ERROR [ClassReader::Resolve] Unknown class 00001234"));
}
