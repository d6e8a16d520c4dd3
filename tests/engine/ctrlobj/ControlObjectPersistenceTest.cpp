#include "ControlObjectTestKit.h"
#include "LogCapture.h"

#include "enginecore/gameobject/ObjectChunks.h"

#include "vfsys/fs/VectorFile.h"

#include "ByteFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace ctrlobjtest {
namespace {

using SBytes = SByteFile;

/// Loads the chunks of `bytes` into `object`.
void LoadInto(CControlObject* object, SBytes& bytes)
{
    bytes.Read();
    object->LoadChunks(&bytes.m_File, static_cast<int32_t>(bytes.m_Data.size()));
}

void MatrixChunk(SBytes& bytes, const float (&values)[12])
{
    bytes.Header(CControlObject::CHUNK_MATRIX, 48);
    for (float v : values)
        bytes.F32(v);
}

TEST_F(ControlObjects, SavedChunksOfAPlainObject)
{
    CControlObject* object = Make();
    object->SetLocalXform(Translation(1, 2, 3));
    object->SetCollisionFlags(0x1002);
    SBytes bytes;
    bytes.Write();
    object->SaveChunks(&bytes.m_File);
    bytes.m_File.close();

    SBytes expected;
    MatrixChunk(expected, {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3});
    expected.Header(CControlObject::CHUNK_FLAGS, 8);
    expected.U32(0x40002068);
    expected.U32(0x1002);
    EXPECT_EQ(bytes.Bytes(), expected.Bytes()) << "no child links and no LOD-set chunk";

    CControlObject* copy = Make();
    LoadInto(copy, bytes);
    EXPECT_EQ(copy->GetLocalXform(), object->GetLocalXform());
    EXPECT_EQ(copy->GetCOFlags(), 0x40002068u);
    EXPECT_EQ(copy->GetCollisionFlags(), 0x1002u);
}

TEST_F(ControlObjects, LodSetAndChildrenAddTheirChunks)
{
    CControlObject* parent = Make();
    CControlObject* child = Make();
    CControlObject* hidden = Make();
    child->SetID(77);
    hidden->SetID(78);
    hidden->m_Serializable = false;
    parent->AttachChild(hidden, false);
    parent->AttachChild(child, false);
    parent->SetLodSetFlag(true);
    SBytes bytes;
    bytes.Write();
    parent->SaveChunks(&bytes.m_File);
    bytes.m_File.close();

    SBytes tail;
    tail.Header(CControlObject::CHUNK_CHILD_LINKS, 6);
    tail.U32(77);
    tail.U16(0);
    tail.Header(CControlObject::CHUNK_LOD_SET, 4);
    tail.U32(0);
    const std::vector<uint8_t> all = bytes.Bytes();
    const std::vector<uint8_t> expectedTail = tail.Bytes();
    ASSERT_GE(all.size(), expectedTail.size());
    EXPECT_EQ(std::vector<uint8_t>(all.end() - expectedTail.size(), all.end()), expectedTail)
        << "a non-serialisable child is left out";
}

TEST_F(ControlObjects, InvalidStoredMatricesAreRepaired)
{
    const float nan = std::nanf("");
    struct SCase {
        const char* what;
        float values[12];
        vec3 position;
    };
    const SCase cases[] = {
        {"NaN in the rotation", {1, nan, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6}, vec3(4, 5, 6)},
        {"NaN in the position", {1, 0, 0, nan, 0, 1, 0, 5, 0, 0, 1, 6}, vec3(0, 0, 0)},
        {"mirrored axes", {-1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6}, vec3(4, 5, 6)},
        {"zero axis", {0, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6}, vec3(4, 5, 6)},
    };
    for (const SCase& c : cases) {
        testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS |
                                         testsupport::FLogCapture::STRIP_CR,
                                     "CLOG");
        CControlObject* object = Make();
        SBytes bytes;
        MatrixChunk(bytes, c.values);
        LoadInto(object, bytes);
        mtx34 expected;
        expected.set_translation(c.position);
        EXPECT_EQ(object->GetLocalXform(), expected) << c.what;
        EXPECT_TRUE(log.Contains("ERROR [CControlObject::LoadChunk] Matrix not valid")) << c.what;
    }
}

TEST_F(ControlObjects, OlderMatrixChunkIsTransposed)
{
    CControlObject* object = Make();
    SBytes bytes;
    bytes.Header(CControlObject::CHUNK_MATRIX_OLD, 64);
    const float stored[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 7, 8, 9, 1};
    for (float v : stored)
        bytes.F32(v);
    LoadInto(object, bytes);
    const mtx34& m = object->GetLocalXform();
    EXPECT_EQ(m.get_translation(), vec3(7, 8, 9));
    EXPECT_EQ(m.get_axis(0), vec3(0, 0, -1));
    EXPECT_EQ(m.get_axis(2), vec3(1, 0, 0));
}

TEST_F(ControlObjects, FlagsChunkMasksClassDecidedBits)
{
    struct SCase {
        uint32_t stored;
        uint32_t collision;
        uint32_t flags;
        uint32_t collisionLoaded;
    };
    const SCase cases[] = {
        {0x40002068u | COFlags::RENDERABLE, 0, 0x40002068u, 0},
        {0, 0x1013, 0x40, 0x1003},
        {COFlags::MODEL_OBJECT | COFlags::IGNORE_OCCLUDERS | COFlags::HORIZON, 0x10, 0x200040, 0},
    };
    for (const SCase& c : cases) {
        CControlObject* object = Make();
        SBytes bytes;
        bytes.Header(CControlObject::CHUNK_FLAGS, 8);
        bytes.U32(c.stored);
        bytes.U32(c.collision);
        LoadInto(object, bytes);
        EXPECT_EQ(object->GetCOFlags(), c.flags) << std::hex << c.stored;
        EXPECT_EQ(object->GetCollisionFlags(), c.collisionLoaded) << std::hex << c.collision;
    }
}

struct SIdMap {
    std::map<int32_t, CGSObject*> m_Objects;
    static CGSObject* Find(void* context, int32_t id)
    {
        auto& objects = static_cast<SIdMap*>(context)->m_Objects;
        auto it = objects.find(id);
        return it != objects.end() ? it->second : nullptr;
    }
};

TEST_F(ControlObjects, ChildOrderSurvivesARoundTrip)
{
    CControlObject* parent = Make();
    CControlObject* c[3] = {Make(), Make(), Make()};
    for (int i = 0; i < 3; ++i)
        c[i]->SetID(10 + i);
    for (int i = 2; i >= 0; --i)
        parent->AttachChild(c[i], false);
    SBytes bytes;
    bytes.Write();
    parent->SaveChunks(&bytes.m_File);
    bytes.m_File.close();

    CControlObject* loaded = Make();
    CControlObject* n[3] = {Make(), Make(), Make()};
    SIdMap ids;
    for (int i = 0; i < 3; ++i)
        ids.m_Objects[10 + i] = n[i];
    LoadInto(loaded, bytes);
    ASSERT_NE(loaded->GetChildLinkRecords(), nullptr);
    loaded->RestoreChildLinks(&SIdMap::Find, &ids);
    ksl::vector<CControlObject*> children;
    loaded->CollectChildren(children);
    ASSERT_EQ(children.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(children[i], n[i]) << i;
    EXPECT_EQ(loaded->GetChildLinkRecords(), nullptr) << "records go after the restore";
}

TEST_F(ControlObjects, RestoreRefusesLinksToItselfOrAnAncestor)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS |
                                     testsupport::FLogCapture::STRIP_CR,
                                 "CLOG");
    CControlObject* root = Make();
    CControlObject* object = Make();
    root->SetID(1);
    object->SetID(2);
    root->AttachChild(object, false);
    SBytes bytes;
    bytes.Header(CControlObject::CHUNK_CHILD_LINKS, 18);
    bytes.U32(1);
    bytes.U16(0);
    bytes.U32(2);
    bytes.U16(0);
    bytes.U32(99);
    bytes.U16(0);
    LoadInto(object, bytes);
    SIdMap ids;
    ids.m_Objects = {{1, root}, {2, object}};
    object->SetKeepChildLinks(true);
    object->RestoreChildLinks(&SIdMap::Find, &ids);
    EXPECT_EQ(object->GetFrameData().m_FirstChild, nullptr);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_TRUE(log.Contains("cannot link child with id 1"));
    EXPECT_TRUE(log.Contains("cannot link child with id 2"));
    ASSERT_NE(object->GetChildLinkRecords(), nullptr) << "kept on request";
    EXPECT_EQ(object->GetChildLinkRecords()->size(), 3u);
}

TEST_F(ControlObjects, NamedNodeOnAPlainParentIsDroppedWithAWarning)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS |
                                     testsupport::FLogCapture::STRIP_CR,
                                 "CLOG");
    CControlObject* parent = Make();
    CControlObject* child = Make();
    SBytes bytes;
    bytes.Header(CControlObject::CHUNK_CHILD_LINKS, 10);
    bytes.U32(5);
    bytes.U16(4);
    bytes.Chars("hand");
    LoadInto(parent, bytes);
    SIdMap ids;
    ids.m_Objects = {{5, child}};
    parent->RestoreChildLinks(&SIdMap::Find, &ids);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_TRUE(log.Contains("to node hand for parent")) << log.Text();
}

TEST_F(ControlObjects, HostileChunksAreBounded)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS |
                                     testsupport::FLogCapture::STRIP_CR,
                                 "CLOG");
    {
        // A name that claims more bytes than the chunk holds: the first
        // record stays, the cut one ends the chunk.
        CControlObject* object = Make();
        SBytes bytes;
        bytes.Header(CControlObject::CHUNK_CHILD_LINKS, 6 + 12);
        bytes.U32(3);
        bytes.U16(0);
        bytes.U32(4);
        bytes.U16(60000);
        bytes.Chars("abcdef");
        bytes.Header(CControlObject::CHUNK_LOD_SET, 4);
        bytes.U32(0);
        LoadInto(object, bytes);
        ASSERT_NE(object->GetChildLinkRecords(), nullptr);
        ASSERT_EQ(object->GetChildLinkRecords()->size(), 1u);
        EXPECT_EQ((*object->GetChildLinkRecords())[0].m_ChildID, 3);
        EXPECT_TRUE(object->GetLodSetFlag()) << "the next chunk is read from its own start";
        EXPECT_TRUE(log.Contains("runs past the chunk"));
    }
    {
        // A record header cut by the chunk's end.
        CControlObject* object = Make();
        SBytes bytes;
        bytes.Header(CControlObject::CHUNK_CHILD_LINKS, 4);
        bytes.U32(3);
        LoadInto(object, bytes);
        EXPECT_EQ(object->GetChildLinkRecords()->size(), 0u);
        EXPECT_TRUE(log.Contains("cut short"));
    }
    struct SShort {
        uint16_t id;
        uint32_t length;
    };
    const SShort shorts[] = {
        {CControlObject::CHUNK_MATRIX, 20},
        {CControlObject::CHUNK_MATRIX_OLD, 48},
        {CControlObject::CHUNK_FLAGS, 4},
        {CControlObject::CHUNK_LOD_SET, 2},
    };
    for (const SShort& s : shorts) {
        log.Clear();
        CControlObject* object = Make();
        SBytes bytes;
        bytes.Header(s.id, s.length);
        for (uint32_t i = 0; i < s.length; ++i)
            bytes.m_Data.push_back(0xFF);
        LoadInto(object, bytes);
        EXPECT_TRUE(object->GetLocalXform().is_identity()) << s.id;
        EXPECT_EQ(object->GetCOFlags(), 0x40002068u) << s.id;
        EXPECT_FALSE(object->GetLodSetFlag()) << s.id;
        EXPECT_TRUE(log.Contains("needed: ignored")) << s.id;
    }
    {
        // A longer matrix chunk is read and the rest skipped.
        CControlObject* object = Make();
        SBytes bytes;
        bytes.Header(CControlObject::CHUNK_MATRIX, 52);
        for (float v : {1.f, 0.f, 0.f, 2.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f})
            bytes.F32(v);
        bytes.U32(0xDEADBEEF);
        bytes.Header(CControlObject::CHUNK_LOD_SET, 4);
        bytes.U32(0);
        LoadInto(object, bytes);
        EXPECT_FLOAT_EQ(object->GetLocalPosition().x, 2.0f);
        EXPECT_TRUE(object->GetLodSetFlag());
    }
}

} // namespace
} // namespace ctrlobjtest
