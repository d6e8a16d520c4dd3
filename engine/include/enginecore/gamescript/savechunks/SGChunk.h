#pragma once
// Save-game chunks: saved state forms a tree. Every node starts with two
// little-endian 32-bit words, its id and the size of what follows (filled in
// once the node is closed); then come its values and nested nodes. The root
// (id -1, size 0) heads every saved buffer and is followed by the top-level
// nodes. Those are built in a separate staging stream, where their sizes can
// still be written, and copied into the root's (possibly compressed) output
// once complete.
//
// Chunks are created by the engine-services table; a chunk is closed by
// destroying it, children before their parent, in reverse order of creation.
// A chunk tree is used by one thread at a time.
#include "enginecore/Export.h"
#include "enginecore/math/Quat.h"
#include "enginecore/math/Vec2.h"
#include "enginecore/math/Vec3.h"
#include "enginecore/math/Vec4.h"

#include "ksl/string.h"

#include <cstdint>

namespace fs {
class ifile;
}

class ISGChunk {
public:
    virtual ~ISGChunk() = default;

    virtual void SaveInt(int32_t value) = 0;
    virtual void SaveShort(int16_t value) = 0;
    virtual void SaveChar(char value) = 0;
    virtual void SaveBool(bool value) = 0;
    virtual void SaveInt64(int64_t value) = 0;
    virtual void SaveFloat(float value) = 0;
    virtual void SaveVec2(const vec2& value) = 0;
    virtual void SaveVec3(const vec3& value) = 0;
    virtual void SaveVec4(const vec4& value) = 0;
    /// u16 count, then two bytes per unit. Texts of 65,536 units or more are
    /// refused (logged) and saved empty, so readers stay in step.
    virtual void SaveWString(const char16_t* text) = 0;
    /// u16 count, then the characters up to the first NUL. Texts of 65,536
    /// bytes or more are refused (logged) and saved empty.
    virtual void SaveString(const char* text) = 0;
    virtual void SaveStringScrambled(const char* text) = 0;
    virtual void SaveData(const void* data, int32_t size) = 0;

    /// Loads past the end of the data give 0.
    virtual int32_t LoadInt() = 0;
    virtual int16_t LoadShort() = 0;
    virtual char LoadChar() = 0;
    virtual bool LoadBool() = 0;
    virtual int64_t LoadInt64() = 0;
    virtual float LoadFloat() = 0;
    /// Read into the caller's record; what the data no longer holds is left as it was.
    virtual vec2& LoadVec2(vec2& out) = 0;
    virtual vec3& LoadVec3(vec3& out) = 0;
    virtual vec4& LoadVec4(vec4& out) = 0;
    virtual ksl::string_base<char> LoadString() = 0;
    virtual ksl::string_base<char16_t> LoadWString() = 0;
    virtual ksl::string_base<char> LoadStringScrambled() = 0;
    virtual void LoadData(void* data, int32_t size) = 0;

    /// Switches saving on or off for every chunk of the process.
    virtual void SetActive(bool active) = 0;
    /// Loading: payload bytes not read yet; 0 at the end of the data, 1 for a root.
    virtual int32_t GetBytesLeft() = 0;
    /// Saving: payload bytes written so far; 0 when inactive, for a root or without output.
    virtual int32_t GetSavedSize() = 0;
    virtual void SetMark() = 0;
    virtual int32_t GetId() = 0;
    virtual quat LoadQuat() = 0;
    virtual void SaveQuat(const quat& value) = 0;
};

class ISGChunkStreamMem {
public:
    /// Writes the stream's first length() bytes to the file; the write's result.
    virtual uint64_t WriteTo(fs::ifile* file) = 0;
    /// Writes the stored (compressed) bytes to a native file; false on failure.
    virtual bool WriteToFile(const char* nativeName) = 0;
    /// A new heap copy (free with std::free) of the stored bytes.
    virtual bool GetDataCopy(void** data, int32_t* size) = 0;
    /// The stream's own buffer and the stored length.
    virtual bool GetData(void** data, int32_t* size) = 0;

protected:
    ~ISGChunkStreamMem() = default;
};
