// The resource type table and its lookups by type id.
#include "enginecore/kernel/resources/ResourceTypes.h"

const SResourceType g_ResourceTypeTable[RESOURCE_TYPE_COUNT] = {
    {"_INVALID_", "INVALID ", "Invalid", 0x00, 0, 1, 1},
    {"_MESH_", "MESH    ", "Mesh", 0x10, 42, 15, 14},
    {"_MESH_FIXUPS_", "MESH_FIX", "MeshFixups", 0x11, 42, 15, 14},
    {"_SKIN_", "SKIN    ", "Skin", 0x12, 44, 8, 8},
    {"_TEXTURE_", "TEXTURE ", "Texture", 0x20, 63, 2, 2},
    {"_TEXTURE_BITMAP_DATA_", "BITMAP  ", "TextureBitmapData", 0x21, 63, 2, 2},
    {"_TEXTURE_MIP_BITMAP_DATA_", "STRMBMP ", "TextureMipBitmapData", 0x22, 63, 2, 2},
    {"_MATERIAL_", "MATERIAL", "Material", 0x30, 40, 10, 10},
    {"_SHADER_", "SHADER  ", "Shader", 0x31, 40, 10, 10},
    {"_MATERIAL_FIXUPS_", "MTL_FIX ", "MaterialFixups", 0x32, 40, 10, 10},
    {"_MATERIAL_TEXTURES_", "MTL_TEX ", "MaterialTextures", 0x33, 40, 10, 10},
    {"_ANIMATION_", "ANIM    ", "Animation", 0x40, 5, 2, 2},
    {"_ANIMATION_STREAM_", "ANIMSTRM", "AnimationStream", 0x41, 5, 2, 2},
    {"_ANIMATION_SCR_", "ANIMSCR ", "AnimationScr", 0x42, 6, 2, 2},
    {"_ANIMATION_SCRFIXUPS_", "ANIMSFIX", "AnimationScrFixups", 0x43, 6, 2, 2},
    {"_ANM2_METADATA_", "ANM_META", "ANM2Header", 0x44, 5, 1, 1},
    {"_ANM2_PAYLOAD_", "ANM_DATA", "ANM2Payload", 0x45, 5, 1, 1},
    {"_ANM2_FALLBACK_", "ANM_FLBK", "ANM2Fallback", 0x46, 5, 1, 1},
    {"_FX_", "FX      ", "Fx", 0x50, 26, 2, 2},
    {"_SOUND_", "SOUND   ", "Sound", 0x65, 10, 1, 1},
    {"_SOUND_MUSIC_", "MUSIC   ", "Music", 0x66, 10, 1, 1},
    {"_SOUND_SPEECH_", "SPEECH  ", "Speech", 0x67, 10, 1, 1},
    {"_SOUND_STREAM_", "SNDSTRM ", "SFX_stream", 0x68, 10, 1, 1},
    {"_SOUND_LOCAL_", "SNDLOCAL", "SFX_local", 0x69, 10, 1, 1},
    {"_VERTEX_DATA_", "VERTEXES", "VertexData", 0xF0, 42, 1, 1},
    {"_INDEX_DATA_", "INDEXES ", "IndexData", 0xF1, 42, 1, 1},
    {"_GEOMETRY_DATA_", "GEOMETRY", "GeometryData", 0xF2, 42, 1, 1},
    {"_TINY_OBJECTS_", "TINYOBJS", "TinyObjects", 0xF8, 35, 5, 5},
    {"_TINY_OBJECTS_FIXUPS_", "TINYOBJF", "TinyObjectsFixups", 0xF9, 35, 5, 5},
    {"_TINY_OBJECTS_DENSITY_MAP_", "TINYOBJD", "DensityMap", 0xFA, 35, 5, 5},
    {"_BUILDER_INFORMATION_", "BUILDER ", "BuilderInformation", 0xFF, 62, 1, 1},
};

namespace {

const SResourceType* find_type(uint32_t typeId)
{
    for (const SResourceType& t : g_ResourceTypeTable)
        if (t.m_TypeId == typeId)
            return &t;
    return nullptr;
}

} // namespace

const char* GetResourceTypeName(uint32_t typeId)
{
    const SResourceType* t = find_type(typeId);
    return t ? t->m_InternalName : "_UNKNOWN_TYPE_";
}

const char* GetResourceTypeDisplayName(uint32_t typeId)
{
    const SResourceType* t = find_type(typeId);
    return t ? t->m_DisplayName : g_ResourceTypeTable[0].m_DisplayName;
}

uint16_t GetResourceTypeVersion(uint32_t typeId, int32_t platform)
{
    const SResourceType* t = find_type(typeId);
    if (t == nullptr)
        return 0;
    return (platform == 4 || platform == 5) ? t->m_VersionCafeDurango : t->m_Version;
}
