#pragma once
// Class writer: turns a graph of engine objects into a relocatable memory
// image laid out for one target platform.
//
// Objects serialise themselves by calling the writer in declaration order:
// begin object, begin class (one frame per class and base), fields, end class,
// end object. Every write follows the target's layout rules (pointer size,
// byte order, alignment, where the virtual-table pointer sits, whether a
// derived class reuses the tail padding of its base), so that the image is
// byte for byte what the target's compiler would have put in memory. Pointers
// between objects become offsets plus a table of places to fix; every object
// carries a 32-bit class id. ClassReader (ClassReader.h) turns an image of the
// engine's own platform ("Linux64", id 8) back into live objects in place.
//
// A writer is used by one thread: create it, write the objects, Finish, then
// WriteToFiles or WriteToBuffers, then destroy it. Every failure is logged
// once where it happens; a writer that failed (a full block stack, a pointer
// to an object that was never written, a write with no object open) refuses
// to produce an image.
#include "enginecore/Export.h"

#include <cstdint>

struct vec3;
struct vec4;
struct mtx34;
struct mtx44;

namespace ksl {
template <class C>
class string_base;
template <class T>
class vector;
} // namespace ksl

namespace fs {
class ifile;
}

class IClassWriter;

/// Platform ids of the class writer.
namespace EClassWriterPlatform {
enum TYPE : uint32_t {
    WIN32_ = 0,
    XENON = 1,
    WIN64 = 2,
    CELL = 3,
    CAFE = 4,
    DURANGO = 5,
    ORBIS = 6,
    LINUX32 = 7,
    LINUX64 = 8,
    COUNT = 9,
};
} // namespace EClassWriterPlatform

/// Scalar types of a type descriptor word (bits 20 to 27).
namespace EClassLayoutType {
enum TYPE : uint32_t {
    NONE = 0,
    BOOL = 1,
    CHAR = 2,
    UCHAR = 3,
    SHORT = 4,
    USHORT = 5,
    INT = 6,
    UINT = 7,
    INT64 = 8,
    UINT64 = 9,
    FLOAT = 10,
    DOUBLE = 11,
    VEC2 = 12,
    VEC3 = 13,
    VEC4 = 14,
    MTX = 15,
    MTX44 = 16,
    ENUM = 17,
    VOID = 18,
    POINTER = 19,
    VTABLE = 20,
    COUNT = 21,
};
} // namespace EClassLayoutType

/// Helpers for type descriptors (64-bit words, closed by a 0 word).
/// Kinds 3, 4 and 5 are followed by a word that holds the address of the
/// nested descriptor (ClassLayout::Ref).
namespace ClassLayout {
/// `count` scalars of the type.
constexpr uint64_t Scalars(EClassLayoutType::TYPE type, uint32_t count)
{
    return (uint64_t(1) << 28) | (uint64_t(type & 0xFF) << 20) | (count & 0xFFFFF);
}
/// One scalar of the type.
constexpr uint64_t Scalar(EClassLayoutType::TYPE type) { return Scalars(type, 1); }
/// One scalar of the type aligned to `alignment` instead of its own.
constexpr uint64_t Aligned(EClassLayoutType::TYPE type, uint32_t alignment)
{
    return (uint64_t(2) << 28) | (uint64_t(type & 0xFF) << 20) | (alignment & 0xFFFFF);
}
/// One nested structure sized as a complete object; the next word is Ref(desc).
constexpr uint64_t Nested() { return uint64_t(3) << 28; }
/// `count` nested structures; the next word is Ref(desc).
constexpr uint64_t NestedArray(uint32_t count) { return (uint64_t(4) << 28) | (count & 0xFFFFF); }
/// A base class (sized as a base: its tail padding may be reused); next word Ref(desc).
constexpr uint64_t Base() { return uint64_t(5) << 28; }
/// Aligns the running size to the pointer size.
constexpr uint64_t PointerAlign() { return uint64_t(6) << 28; }
/// The word that names a nested descriptor.
inline uint64_t Ref(const uint64_t* desc) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(desc)); }

/// Size and alignment of a scalar type on a platform (Pointer and VTable take
/// the platform's pointer size); {0, 0} for an unknown type.
ENGINE_API void ScalarLayout(uint32_t platform, uint32_t type, uint32_t& size, uint32_t& alignment);

/// Size and alignment of a descriptor on a platform, as BeginClassLayout
/// computes them. `asBase` keeps the unrounded size on platforms that reuse
/// tail padding. False (and size 0) for a descriptor nested deeper than 32
/// levels or an unknown platform.
ENGINE_API bool Compute(uint32_t platform, const uint64_t* desc, bool asBase, uint32_t& size, uint32_t& alignment);
} // namespace ClassLayout

/// Ends an object begun with BeginObject when the object was new.
class ENGINE_API ClassWriterObjectGuard {
public:
    ClassWriterObjectGuard(bool isNew, IClassWriter* writer, const void* object)
        : m_New(isNew), m_Writer(writer), m_Object(object)
    {
    }
    ClassWriterObjectGuard(ClassWriterObjectGuard&& other) noexcept
        : m_New(other.m_New), m_Writer(other.m_Writer), m_Object(other.m_Object)
    {
        other.m_New = false;
    }
    ClassWriterObjectGuard(const ClassWriterObjectGuard&) = delete;
    ClassWriterObjectGuard& operator=(const ClassWriterObjectGuard&) = delete;
    ~ClassWriterObjectGuard();

    /// True when the object was not in the image yet: the caller writes it now.
    bool IsNew() const { return m_New; }

private:
    bool m_New;
    IClassWriter* m_Writer;
    const void* m_Object;
};

/// Closes a class frame begun with BeginClass.
class ENGINE_API ClassWriterClassGuard {
public:
    ClassWriterClassGuard(IClassWriter* writer, void* block) : m_Writer(writer), m_Block(block) {}
    ClassWriterClassGuard(ClassWriterClassGuard&& other) noexcept : m_Writer(other.m_Writer), m_Block(other.m_Block)
    {
        other.m_Writer = nullptr;
    }
    ClassWriterClassGuard(const ClassWriterClassGuard&) = delete;
    ClassWriterClassGuard& operator=(const ClassWriterClassGuard&) = delete;
    ~ClassWriterClassGuard();

private:
    IClassWriter* m_Writer;
    void* m_Block;
};

/// The writer's operations; ClassWriterBase implements all of them.
class ENGINE_API IClassWriter {
public:
    virtual ~IClassWriter();

    /// Lays out and links the image. False when a pointer names an object that
    /// was never written or when the writer failed earlier; no image is
    /// produced then. `statistics` logs the totals.
    virtual bool Finish(bool statistics) = 0;
    /// Writes the image (data stream, header stream) through two files.
    /// False without a successful Finish or when a file write fails.
    virtual bool WriteToFiles(fs::ifile* data, fs::ifile* header) = 0;
    /// Appends the image to two byte arrays. False without a successful Finish.
    virtual bool WriteToBuffers(ksl::vector<unsigned char>& data, ksl::vector<unsigned char>& header) = 0;

    /// Registers an object of one element and opens its block. The guard ends
    /// it when it was new; an object already in the image is not written again.
    virtual ClassWriterObjectGuard BeginObject(const void* object, bool front, uint32_t alignment,
                                               uint32_t reserve) = 0;
    virtual void EndObject(const void* object) = 0;
    /// False when the address is null, the count 0, the address already
    /// registered or the block stack (256 deep) full; else opens its block.
    virtual bool RegisterObject(const void* object, uint32_t count, bool front, uint32_t alignment,
                                uint32_t reserve) = 0;
    /// Closes the top block when it is this object's.
    virtual void EndObjectArray(const void* object) = 0;
    /// Writes a text whose pointer the current object has already written, as
    /// one object shared by every equal text.
    virtual void WriteSharedString(const char* text, uint32_t classId) = 0;

    virtual ClassWriterClassGuard BeginClass(uint32_t classId, uint32_t size, uint32_t classFlags, uint32_t layoutFlags,
                                             uint32_t alignment) = 0;
    virtual ClassWriterClassGuard BeginClassLayout(uint32_t classId, const uint64_t* desc, uint32_t classFlags,
                                                   uint32_t layoutFlags) = 0;
    /// Closes the top class frame when `block` is the top block.
    virtual void EndClass(void* block) = 0;
    virtual void SetCompleteClass() = 0;
    virtual void ClearCompleteClass() = 0;
    /// The class id of plain data blocks.
    virtual uint32_t NoClassId() = 0;

    // ksl::vector fields: pointer, size, min(size, capacity), memory category,
    // then the elements as an array block.
    virtual void WriteVector(const ksl::vector<ksl::string_base<char16_t>>& v) = 0;
    virtual void WriteVector(const ksl::vector<ksl::string_base<char>>& v) = 0;
    /// Vector of object pointers (any pointee type; see WritePointerVector).
    virtual void WriteVector(const ksl::vector<const void*>& v) = 0;
    virtual void WriteVector(const ksl::vector<mtx44>& v) = 0;
    virtual void WriteVector(const ksl::vector<mtx34>& v) = 0;
    virtual void WriteVector(const ksl::vector<vec4>& v) = 0;
    virtual void WriteVector(const ksl::vector<vec3>& v) = 0;
    virtual void WriteVector(const ksl::vector<double>& v) = 0;
    virtual void WriteVector(const ksl::vector<float>& v) = 0;
    virtual void WriteVector(const ksl::vector<int32_t>& v) = 0;
    virtual void WriteVector(const ksl::vector<uint32_t>& v) = 0;
    virtual void WriteVector(const ksl::vector<long long>& v) = 0;
    virtual void WriteVector(const ksl::vector<unsigned long long>& v) = 0;
    virtual void WriteVector(const ksl::vector<long>& v) = 0;
    virtual void WriteVector(const ksl::vector<unsigned long>& v) = 0;
    virtual void WriteVector(const ksl::vector<int16_t>& v) = 0;
    virtual void WriteVector(const ksl::vector<uint16_t>& v) = 0;
    virtual void WriteVector(const ksl::vector<char>& v) = 0;
    virtual void WriteVector(const ksl::vector<signed char>& v) = 0;
    virtual void WriteVector(const ksl::vector<unsigned char>& v) = 0;

    virtual void WritePointerArray(const void* const* objects, uint32_t count) = 0;
    virtual void WriteWideStringArray(const ksl::string_base<char16_t>* strings, uint32_t count) = 0;
    virtual void WriteStringArray(const ksl::string_base<char>* strings, uint32_t count) = 0;
    virtual void WriteMtx44Array(const mtx44* values, uint32_t count) = 0;
    virtual void WriteMtxArray(const mtx34* values, uint32_t count) = 0;
    virtual void WriteAligned16Array(const void* values, uint32_t count) = 0;
    virtual void WriteVec4Array(const vec4* values, uint32_t count) = 0;
    virtual void WriteVec3Array(const vec3* values, uint32_t count) = 0;
    virtual void WriteDoubleArray(const double* values, uint32_t count) = 0;
    virtual void WriteFloatArray(const float* values, uint32_t count) = 0;
    virtual void WriteInt32Array(const int32_t* values, uint32_t count) = 0;
    virtual void WriteInt32Array(const uint32_t* values, uint32_t count) = 0;
    virtual void WriteInt16Array(const int16_t* values, uint32_t count) = 0;
    virtual void WriteInt16Array(const uint16_t* values, uint32_t count) = 0;
    virtual void WriteBytes(const char* data, uint32_t size) = 0;
    virtual void WriteBytes(const signed char* data, uint32_t size) = 0;
    virtual void WriteBytes(const unsigned char* data, uint32_t size) = 0;

    /// A pointer to another object (null allowed); resolved by Finish.
    virtual void WritePointer(const void* object) = 0;
    virtual void WriteWideCString(const char16_t* text) = 0;
    virtual void WriteCString(const char* text) = 0;
    virtual void WriteWideString(const ksl::string_base<char16_t>& s) = 0;
    virtual void WriteString(const ksl::string_base<char>& s) = 0;

    virtual void WriteMtx44(const mtx44& value) = 0;
    virtual void WriteMtx(const mtx34& value) = 0;
    /// A 16-byte value aligned to 16, swapped per 32-bit unit.
    virtual void WriteAligned16(const void* value) = 0;
    virtual void WriteVec4(const vec4& value) = 0;
    virtual void WriteVec3(const vec3& value) = 0;
    virtual void WriteDouble(double value) = 0;
    virtual void WriteFloat(float value) = 0;
    virtual void WriteInt32(int32_t value) = 0;
    virtual void WriteInt32(uint32_t value) = 0;
    virtual void WriteInt64(long long value) = 0;
    virtual void WriteInt64(unsigned long long value) = 0;
    virtual void WriteInt64(long value) = 0;
    virtual void WriteInt64(unsigned long value) = 0;
    virtual void WriteInt16(int16_t value) = 0;
    virtual void WriteInt16(uint16_t value) = 0;
    virtual void WriteInt8(char value) = 0;
    virtual void WriteInt8(signed char value) = 0;
    virtual void WriteInt8(unsigned char value) = 0;

    virtual void WritePointerArray(const ksl::vector<const void*>& objects) = 0;
    /// The characters and the terminating zero inline, alignment 1.
    virtual void WriteInlineCString(const char* text) = 0;
    virtual void WriteRaw(const void* data, uint32_t size, uint32_t alignment) = 0;

    virtual uint32_t GetPlatform() = 0;
    /// While set, no value is byte-swapped. Returns the previous flag.
    virtual bool SetRawMode(bool raw) = 0;

    /// A ksl::vector of pointers to any object type, written as a vector of
    /// object pointers (all such vectors share one layout).
    template <class T>
    void WritePointerVector(const ksl::vector<T*>& v)
    {
        WriteVector(reinterpret_cast<const ksl::vector<const void*>&>(v));
    }
};

/// A new writer for the platform, or null for an unknown id. Delete it with
/// DestroyClassWriter.
ENGINE_API IClassWriter* CreateClassWriter(uint32_t platform);
ENGINE_API void DestroyClassWriter(IClassWriter* writer);
/// "Win32" ... "Linux64"; "Unknown_Platform" for any other id.
ENGINE_API ksl::string_base<char> GetPlatformName(uint32_t platform);
