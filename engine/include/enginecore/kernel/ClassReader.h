#pragma once
// Class reader: turns a class-writer image of the engine's own platform
// ("Linux64": 8-byte little-endian pointers) back into live objects in place.
//
// The loading code keeps the image's data stream in writable memory aligned
// to 16 bytes, hands it and the header stream to Load, then calls Resolve
// with a construction callback. Everything read from the image is checked
// before use: a damaged image gives a logged error and false, never a write
// outside the data stream. The reader copies the header tables; the data
// stays the caller's and must outlive the objects built in it.
#include "enginecore/Export.h"

#include <cstddef>
#include <cstdint>

class ENGINE_API ClassReader {
public:
    /// Constructs the object of `classId` in place at `object` (element count
    /// elements); false when the class is unknown.
    typedef bool (*Callback)(void* object, uint32_t classId, uint32_t count, void* user);

    struct SObjectEntry {
        uint32_t m_Offset;
        uint32_t m_ClassId; ///< 0xFFFFFFFF for plain data
        uint32_t m_Count;
    };

    ClassReader() = default;
    ~ClassReader();
    ClassReader(const ClassReader&) = delete;
    ClassReader& operator=(const ClassReader&) = delete;

    /// Reads the header stream (little-endian) over a data stream of
    /// `dataSize` bytes. False, with a log line, when the header is truncated,
    /// its counts or offsets do not fit the data, its data size differs from
    /// `dataSize` or the data is not aligned to 16 bytes.
    bool Load(const void* header, size_t headerSize, void* data, size_t dataSize);

    /// Turns the stored pointers into addresses, then hands every object that
    /// has a class id to the callback, in image order. Every pointer offset
    /// and stored value is checked first (inside the data, 8-byte aligned,
    /// listed once, naming the start of an object); a damaged image changes
    /// nothing and gives false. An unknown class stops with false after the
    /// log line "ERROR [ClassReader::Resolve] Unknown class %08x".
    bool Resolve(Callback callback, void* user);

    /// The entry of the object that starts exactly at `address` (the last
    /// one when empty objects share the offset), or null.
    const SObjectEntry* FindObject(const void* address) const;
    /// Bytes from the object's start to the next object's start (or the end).
    uint32_t ObjectExtent(const SObjectEntry& entry) const;

    unsigned char* GetData() const { return m_Data; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint32_t GetObjectCount() const { return m_ObjectCount; }
    const SObjectEntry* GetObjects() const { return m_Objects; }
    uint32_t GetFrontObjectCount() const { return m_FrontCount; }

    /// The reader whose Resolve is calling back on this thread, or null; a
    /// callback uses it to check what an object points at.
    static const ClassReader* Resolving();
    /// A number that differs for every Resolve of the process, so that a
    /// callback can tell one pass from the next.
    uint64_t GetResolveSerial() const { return m_ResolveSerial; }

private:
    void Clear();
    bool CheckTables() const;

    unsigned char* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    SObjectEntry* m_Objects = nullptr;
    uint32_t m_ObjectCount = 0;
    uint32_t m_FrontCount = 0;
    uint32_t* m_PointerOffsets = nullptr;
    uint32_t m_PointerCount = 0;
    bool m_Resolved = false;
    uint64_t m_ResolveSerial = 0;
};
