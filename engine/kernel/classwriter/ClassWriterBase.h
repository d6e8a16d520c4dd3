#pragma once
// The one implementation of IClassWriter, parameterised by the platform's
// layout columns (byte order, pointer size, padding after the virtual-table
// pointer, reuse of tail padding). The nine platform classes only name it.
#include "enginecore/kernel/ClassWriter.h"

#include "ksl/map.h"
#include "ksl/set.h"
#include "ksl/string.h"
#include "ksl/vector.h"

class ClassWriterBase : public IClassWriter {
public:
    /// Deepest nesting of objects being written at once.
    static constexpr int MAX_BLOCKS = 256;

    struct SPlatformTraits {
        const char* m_Name;
        uint32_t m_BigEndian;
        uint32_t m_PointerSize;
        bool m_PadAfterVtable;
        bool m_ReuseTailPadding;
    };
    /// The layout columns of a platform id; null above 8.
    static const SPlatformTraits* Traits(uint32_t platform);

    explicit ClassWriterBase(uint32_t platform);
    ~ClassWriterBase() override;

    bool Finish(bool statistics) override;
    bool WriteToFiles(fs::ifile* data, fs::ifile* header) override;
    bool WriteToBuffers(ksl::vector<unsigned char>& data, ksl::vector<unsigned char>& header) override;

    ClassWriterObjectGuard BeginObject(const void* object, bool front, uint32_t alignment, uint32_t reserve) override;
    void EndObject(const void* object) override;
    bool RegisterObject(const void* object, uint32_t count, bool front, uint32_t alignment, uint32_t reserve) override;
    void EndObjectArray(const void* object) override;
    void WriteSharedString(const char* text, uint32_t classId) override;

    ClassWriterClassGuard BeginClass(uint32_t classId, uint32_t size, uint32_t classFlags, uint32_t layoutFlags,
                                     uint32_t alignment) override;
    ClassWriterClassGuard BeginClassLayout(uint32_t classId, const uint64_t* desc, uint32_t classFlags,
                                           uint32_t layoutFlags) override;
    void EndClass(void* block) override;
    void SetCompleteClass() override { m_CompleteClass = true; }
    void ClearCompleteClass() override { m_CompleteClass = false; }
    uint32_t NoClassId() override { return 0xFFFFFFFFu; }

    void WriteVector(const ksl::vector<ksl::string_base<char16_t>>& v) override;
    void WriteVector(const ksl::vector<ksl::string_base<char>>& v) override;
    void WriteVector(const ksl::vector<const void*>& v) override;
    void WriteVector(const ksl::vector<mtx44>& v) override;
    void WriteVector(const ksl::vector<mtx34>& v) override;
    void WriteVector(const ksl::vector<vec4>& v) override;
    void WriteVector(const ksl::vector<vec3>& v) override;
    void WriteVector(const ksl::vector<double>& v) override;
    void WriteVector(const ksl::vector<float>& v) override;
    void WriteVector(const ksl::vector<int32_t>& v) override;
    void WriteVector(const ksl::vector<uint32_t>& v) override;
    void WriteVector(const ksl::vector<long long>& v) override;
    void WriteVector(const ksl::vector<unsigned long long>& v) override;
    void WriteVector(const ksl::vector<long>& v) override;
    void WriteVector(const ksl::vector<unsigned long>& v) override;
    void WriteVector(const ksl::vector<int16_t>& v) override;
    void WriteVector(const ksl::vector<uint16_t>& v) override;
    void WriteVector(const ksl::vector<char>& v) override;
    void WriteVector(const ksl::vector<signed char>& v) override;
    void WriteVector(const ksl::vector<unsigned char>& v) override;

    void WritePointerArray(const void* const* objects, uint32_t count) override;
    void WriteWideStringArray(const ksl::string_base<char16_t>* strings, uint32_t count) override;
    void WriteStringArray(const ksl::string_base<char>* strings, uint32_t count) override;
    void WriteMtx44Array(const mtx44* values, uint32_t count) override;
    void WriteMtxArray(const mtx34* values, uint32_t count) override;
    void WriteAligned16Array(const void* values, uint32_t count) override;
    void WriteVec4Array(const vec4* values, uint32_t count) override;
    void WriteVec3Array(const vec3* values, uint32_t count) override;
    void WriteDoubleArray(const double* values, uint32_t count) override;
    void WriteFloatArray(const float* values, uint32_t count) override;
    void WriteInt32Array(const int32_t* values, uint32_t count) override;
    void WriteInt32Array(const uint32_t* values, uint32_t count) override;
    void WriteInt16Array(const int16_t* values, uint32_t count) override;
    void WriteInt16Array(const uint16_t* values, uint32_t count) override;
    void WriteBytes(const char* data, uint32_t size) override;
    void WriteBytes(const signed char* data, uint32_t size) override;
    void WriteBytes(const unsigned char* data, uint32_t size) override;

    void WritePointer(const void* object) override;
    void WriteWideCString(const char16_t* text) override;
    void WriteCString(const char* text) override;
    void WriteWideString(const ksl::string_base<char16_t>& s) override;
    void WriteString(const ksl::string_base<char>& s) override;

    void WriteMtx44(const mtx44& value) override;
    void WriteMtx(const mtx34& value) override;
    void WriteAligned16(const void* value) override;
    void WriteVec4(const vec4& value) override;
    void WriteVec3(const vec3& value) override;
    void WriteDouble(double value) override;
    void WriteFloat(float value) override;
    void WriteInt32(int32_t value) override;
    void WriteInt32(uint32_t value) override;
    void WriteInt64(long long value) override;
    void WriteInt64(unsigned long long value) override;
    void WriteInt64(long value) override;
    void WriteInt64(unsigned long value) override;
    void WriteInt16(int16_t value) override;
    void WriteInt16(uint16_t value) override;
    void WriteInt8(char value) override;
    void WriteInt8(signed char value) override;
    void WriteInt8(unsigned char value) override;

    void WritePointerArray(const ksl::vector<const void*>& objects) override;
    void WriteInlineCString(const char* text) override;
    void WriteRaw(const void* data, uint32_t size, uint32_t alignment) override;

    uint32_t GetPlatform() override { return m_Platform; }
    bool SetRawMode(bool raw) override;

    /// Stores targetOffset + 1 as a 32-bit value at buffer + offset.
    virtual void PatchPointer(unsigned char* buffer, uint32_t offset, uint32_t targetOffset);
    /// The wide characters and the terminating zero inline, alignment 2.
    virtual void WriteInlineWideCString(const char16_t* text);

    // Statistics of the last Finish.
    uint32_t GetDataSize() const { return m_DataSize; }
    uint32_t GetResolvedPointerCount() const { return m_ResolvedPointers; }
    uint32_t GetFrontObjectCount() const { return m_FrontCount; }

private:
    struct SFixup {
        uint32_t m_Offset;
        const void* m_Target;
        bool m_Tail;
    };
    struct SFrame {
        uint32_t m_ClassId;
        uint32_t m_Size;
        uint32_t m_Alignment;
        uint8_t m_Flags;
    };
    struct SObjectRecord {
        ksl::vector<unsigned char> m_Data{EMem::CLASS_WRITER};
        ksl::vector<unsigned char> m_Tail{EMem::CLASS_WRITER};
        ksl::set<uint32_t> m_OnceSet{EMem::CLASS_WRITER};
        ksl::vector<SFixup> m_Fixups{EMem::CLASS_WRITER};
        const void* m_Address = nullptr;
        uint32_t m_ElementSize = 1;
        uint32_t m_ElementCount = 1;
        ksl::vector<SFrame> m_Frames{EMem::CLASS_WRITER};
        bool m_Front = false;
        bool m_HadFrame = false;
        uint32_t m_LargestAlignment = 1;
        uint32_t m_ClassId = 0;
        uint32_t m_DataOffset = 0;
    };

    SObjectRecord* Top() const { return m_BlockTop >= 0 ? m_Blocks[m_BlockTop] : nullptr; }
    /// Top block for a write; logs and marks the writer failed when there is none.
    SObjectRecord* WriteTarget(const char* function);
    bool AnyTail(const SObjectRecord* b) const;
    bool InRepeatedTail(const SObjectRecord* b) const;
    void AlignStep(SObjectRecord* b, uint32_t alignment);
    bool Swapping() const { return !m_RawMode && m_TargetBigEndian != m_HostBigEndian; }
    /// Writes `unitCount` units of `unitSize` bytes, swapped when needed.
    void WriteUnits(const void* data, uint32_t unitSize, uint32_t unitCount, uint32_t alignment);
    template <class C>
    void WriteStringT(const ksl::string_base<C>& s);
    template <class C>
    void WriteCStringT(const C* text);
    template <class T, class F>
    void WriteVectorT(const ksl::vector<T>& v, uint32_t elementSize, F writeElement);
    void Fail(const char* function, const char* what);
    void DumpStorage(const SObjectRecord* b);
    void HexDump(const unsigned char* bytes, uint32_t size, uint32_t byteOrder);
    void PutU32(ksl::vector<unsigned char>& out, uint32_t value) const;

    uint32_t m_HostBigEndian = 0;
    uint32_t m_TargetBigEndian = 0;
    uint32_t m_PointerSize = 8;
    bool m_PadAfterVtable = false;
    bool m_ReuseTailPadding = false;
    uint32_t m_Platform = 0;
    bool m_RawMode = false;

    ksl::vector<SObjectRecord*> m_Objects{EMem::CLASS_WRITER};
    ksl::vector<SObjectRecord*> m_FrontObjects{EMem::CLASS_WRITER};
    ksl::map<const void*, SObjectRecord*> m_Registry{EMem::CLASS_WRITER};
    ksl::map<const void*, SObjectRecord*> m_FrontRegistry{EMem::CLASS_WRITER};
    ksl::set<ksl::string> m_SharedStrings{EMem::CLASS_WRITER};

    SObjectRecord* m_Blocks[MAX_BLOCKS] = {};
    int m_BlockTop = -1;
    bool m_CompleteClass = false;

    uint32_t m_DataSize = 0;
    uint32_t m_ResolvedPointers = 0;
    uint32_t m_FrontCount = 0;

    bool m_Failed = false;   ///< a write was refused: no image may be produced
    bool m_Finished = false; ///< Finish ran (successfully or not)
    bool m_Linked = false;   ///< Finish succeeded
};
