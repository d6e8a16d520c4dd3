#pragma once
// CGSSerializer: writes a group of game objects as a ready-to-load image for
// a target platform and loads such an image back, re-creating the objects
// in a level. It owns the image block and remembers the objects it made, so
// that the group can be released as a whole.
//
// The image is two buffers, each a 32-bit size of the bytes after it: a
// header (magic, platform, object count) and the object records (class name
// and object name of each object). Reading checks every size against the
// file and the image, so a cut or hostile file loads nothing.
#include "enginecore/Export.h"

#include "ksl/vector.h"

#include <cstddef>
#include <cstdint>

class CGSObject;
class CLevel;

namespace fs {
class ifile;
}

class ENGINE_API CGSSerializer {
public:
    static constexpr uint32_t MAGIC = 0x49534753u; // "GSSI"
    /// Largest buffer a file may declare.
    static constexpr uint32_t MAX_BUFFER = 64u * 1024u * 1024u;

    using TAllocate = void* (*)(size_t size, size_t alignment);
    using TFree = void (*)(void* block);

    CGSSerializer(int32_t platform, CLevel* level);
    ~CGSSerializer();
    CGSSerializer(const CGSSerializer&) = delete;
    CGSSerializer& operator=(const CGSSerializer&) = delete;

    /// Fills the two buffers (each with its size prefix) from `objects`;
    /// null entries are skipped. False when an object has no class.
    bool Serialize(const ksl::vector<CGSObject*>& objects, ksl::vector<uint8_t>& header, ksl::vector<uint8_t>& body);
    /// Reads an image from `file` and creates its objects in the level,
    /// appending each to `created` when given. False (logged) when the file
    /// is not a valid image or the image block could not be allocated.
    bool Load(fs::ifile& file, ksl::vector<CGSObject*>* created);
    /// Destroys the objects it created and frees the image.
    void ReleaseObjects();

    /// The allocation pair for the image block (aligned 8 by default).
    void SetAllocator(TAllocate allocate, TFree release);
    bool AllocationFailed() const { return m_AllocationFailed; }
    int32_t GetPlatform() const { return m_Platform; }
    const ksl::vector<CGSObject*>& GetObjects() const { return m_Objects; }
    uint32_t GetImageSize() const { return m_ImageSize; }

private:
    bool ParseImage(ksl::vector<CGSObject*>* created);

    int32_t m_Platform;
    CLevel* m_Level;
    uint8_t* m_Image = nullptr;
    uint32_t m_ImageSize = 0;
    uint32_t m_HeaderSize = 0;
    ksl::vector<CGSObject*> m_Objects;
    TAllocate m_Allocate;
    TFree m_Free;
    bool m_AllocationFailed = false;
};
