// The game object's record chunks: the bytes of a small public object, their
// load, chunks whose contents do not fit their length, and owner ids kept for
// the resolution after a load.
#include "enginecore/factory/GSObject2IntMap.h"
#include "enginecore/gameobject/ObjectChunks.h"
#include "enginecore/gamescript/GSObject.h"

#include "vfsys/fs/VectorFile.h"

#include "ByteFile.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using SBytes = SByteFile;

// id 7, name "Crate", no presets, no fields, public.
const std::vector<uint8_t> SMALL_OBJECT = {
    20,  0, 4, 0, 0, 0, 7,    0,    0,    0,                   // id
    22,  0, 7, 0, 0, 0, 5,    0,    'C',  'r',  'a', 't', 'e', // name
    121, 0, 1, 0, 0, 0, 0xFF,                                  // fields: only the end byte
    124, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,                // public
};

TEST(GSObjectChunks, SmallPublicObjectBytes)
{
    CGSObject object(nullptr);
    object.SetID(7);
    object.SetName("Crate");
    SBytes b;
    b.Write();
    object.SaveChunks(&b.m_File);
    b.m_File.close();
    EXPECT_EQ(b.Bytes(), SMALL_OBJECT);
    EXPECT_EQ(ChunkOpenCount(), 0u);

    // Presets appear only when there are some.
    object.SetPresetsData("Heavy");
    SBytes p;
    p.Write();
    object.SaveChunks(&p.m_File);
    p.m_File.close();
    const std::vector<uint8_t> presets = {167, 0, 7, 0, 0, 0, 5, 0, 'H', 'e', 'a', 'v', 'y'};
    const std::vector<uint8_t> written = p.Bytes();
    ASSERT_GT(written.size(), 23 + presets.size());
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 23, written.begin() + 23 + presets.size()), presets);
}

TEST(GSObjectChunks, LoadOfThoseBytes)
{
    SBytes b;
    for (uint8_t byte : SMALL_OBJECT)
        b.m_Data.push_back(byte);
    b.Put({167, 0, 5, 0, 0, 0, 3, 0, 'a', 'b', 'c'});
    b.Read();
    CGSObject object(nullptr);
    EXPECT_TRUE(object.LoadChunks(&b.m_File, int32_t(b.m_Data.size())));
    EXPECT_EQ(object.GetID(), 7);
    EXPECT_STREQ(object.GetName(), "Crate");
    EXPECT_EQ(object.GetPresetsData(), ksl::string("abc"));
    EXPECT_EQ(object.GetPresetsId(), 0);
    EXPECT_FALSE(object.HasPrivateOwner());
}

TEST(GSObjectChunks, ContentsLargerThanTheirChunkAreRefused)
{
    struct Case {
        const char* m_What;
        std::vector<uint8_t> m_Chunk;
    };
    const Case cases[] = {
        {"name longer than its chunk", {22, 0, 4, 0, 0, 0, 10, 0, 'a', 'b'}},
        {"name length cut", {22, 0, 1, 0, 0, 0, 1}},
        {"id in a short chunk", {20, 0, 2, 0, 0, 0, 9, 9}},
        {"owner id in a short chunk", {124, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SBytes b;
        for (uint8_t byte : c.m_Chunk)
            b.m_Data.push_back(byte);
        b.Put({20, 0, 4, 0, 0, 0, 3, 0, 0, 0}); // a sound chunk after it
        b.Read();
        CGSObject object(nullptr);
        object.SetName("kept");
        object.LoadChunks(&b.m_File, int32_t(b.m_Data.size()));
        EXPECT_STREQ(object.GetName(), "kept") << c.m_What;
        EXPECT_EQ(object.GetID(), 3) << c.m_What << ": the next chunk is still read";
    }
}

TEST(GSObjectChunks, OwnerIdIsKeptForTheResolution)
{
    CGSObject2IntMap map;
    CGSObject::SetOwnerIdMap(&map);
    SBytes b;
    b.Put({124, 0, 4, 0, 0, 0, 5, 0, 0, 0});
    b.Read();
    CGSObject owned(nullptr);
    CGSObject owner(nullptr);
    owner.SetID(5);
    owned.LoadChunks(&b.m_File, int32_t(b.m_Data.size()));
    int32_t id = 0;
    EXPECT_TRUE(map.Get(&owned, id));
    EXPECT_EQ(id, 5);
    ksl::vector<CGSObject*> loaded;
    loaded.push_back(&owner);
    EXPECT_TRUE(owned.ResolvePrivateOwnerSorted(loaded));
    EXPECT_EQ(owned.GetPrivateOwner(), &owner);
    CGSObject::SetOwnerIdMap(nullptr);
}

} // namespace
