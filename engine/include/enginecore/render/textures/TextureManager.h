#pragma once
// The texture manager: named textures registered from pack data, looked up
// by name, destroyed when their pack goes. This is the part that resource
// registration needs; device textures are made by the renderer front end
// once it owns this manager.
//
// Any thread may call; one lock guards the name table.
#include "enginecore/Export.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class CResourceDataPack;

/// One mip level handed to RegisterTexture.
struct STextureLevel {
    const void* m_Data;
    uint32_t m_RowPitch;
    uint32_t m_SliceSize;
};

namespace ETextureKind {
enum TYPE : uint32_t {
    PLAIN = 0,
    VOLUME = 1,
    CUBE = 2
};
}

class ENGINE_API CTexture {
public:
    /// Kind bits 24-27 of the flags: 0 for a plain 2D texture.
    uint32_t KindBits() const { return (m_Flags >> 24) & 0xF; }

    std::string m_Name;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_Depth = 0;
    uint32_t m_LevelCount = 0;
    uint32_t m_Format = 0;
    uint32_t m_Flags = 0;
    uint64_t m_DataBytes = 0; ///< bytes of level data handed over
    CResourceDataPack* m_Pack = nullptr;
};

class ENGINE_API CTextureManager {
public:
    /// The process-wide manager (created on first use).
    static CTextureManager& Get();

    /// The texture of that name, or null.
    CTexture* FindTexture(const char* name);
    /// A new texture from the level table; null (WARN) when the name is taken
    /// or the arguments are unusable.
    CTexture* RegisterTexture(const char* name, uint32_t width, uint32_t height, uint32_t depth, uint32_t levelCount,
                              uint32_t format, ETextureKind::TYPE kind, const STextureLevel* levels);
    /// Removes and destroys the named texture; false when it is not known.
    bool UnregisterTexture(const char* name);
    /// Removes and destroys the texture (null does nothing).
    void Destroy(CTexture* texture);
    size_t Count();

private:
    std::mutex m_Lock;
    std::unordered_map<std::string, CTexture*> m_Textures;
};
