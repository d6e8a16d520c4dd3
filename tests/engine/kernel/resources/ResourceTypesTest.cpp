#include "enginecore/kernel/resources/ResourceTypes.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ResourceTypes, Lookups)
{
    struct Case {
        uint32_t id;
        int32_t platform;
        const char* name;
        const char* display;
        uint16_t version;
    } cases[] = {
        {0x10, 2, "_MESH_", "Mesh", 15},
        {0x10, 5, "_MESH_", "Mesh", 14},
        {0x11, 4, "_MESH_FIXUPS_", "MeshFixups", 14},
        {0x12, 4, "_SKIN_", "Skin", 8},
        {0x00, 0, "_INVALID_", "Invalid", 1},
        {0x68, 8, "_SOUND_STREAM_", "SFX_stream", 1},
        {0xFA, 2, "_TINY_OBJECTS_DENSITY_MAP_", "DensityMap", 5},
        {0xFF, 6, "_BUILDER_INFORMATION_", "BuilderInformation", 1},
        {0x13, 2, "_UNKNOWN_TYPE_", "Invalid", 0},
        {0x110, 2, "_UNKNOWN_TYPE_", "Invalid", 0}, // the full 32-bit id is compared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id << " on " << c.platform);
        EXPECT_STREQ(GetResourceTypeName(c.id), c.name);
        EXPECT_STREQ(GetResourceTypeDisplayName(c.id), c.display);
        EXPECT_EQ(GetResourceTypeVersion(c.id, c.platform), c.version);
    }
}

TEST(ResourceTypes, TagsAreEightCharactersAndIdsUnique)
{
    for (int i = 0; i < RESOURCE_TYPE_COUNT; ++i) {
        SCOPED_TRACE(g_ResourceTypeTable[i].m_InternalName);
        EXPECT_EQ(std::strlen(g_ResourceTypeTable[i].m_Tag), 8u);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(g_ResourceTypeTable[i].m_TypeId, g_ResourceTypeTable[j].m_TypeId);
    }
    EXPECT_STREQ(g_ResourceTypeTable[30].m_Tag, "BUILDER ");
    EXPECT_EQ(g_ResourceTypeTable[18].m_Number, 26);
}
