#include "ClassWriterBase.h"

#include "ClassWriterLog.h"

#include "enginecore/math/Mtx34.h"
#include "enginecore/math/Mtx44.h"
#include "enginecore/math/Vec3.h"
#include "enginecore/math/Vec4.h"

#include "vfsys/fs/File.h"

#include <cstdio>
#include <cstring>

namespace {

// Frame flags, from BeginClass's class flags (c) and layout flags (l).
constexpr uint8_t FRAME_TAIL = 1;      // l bit 2
constexpr uint8_t FRAME_START_PTR = 2; // l bit 0
constexpr uint8_t FRAME_EXTRA_PTR = 4; // l bit 1
constexpr uint8_t FRAME_CLASS = 8;     // c bit 0
constexpr uint8_t FRAME_COMPLETE = 16; // the complete-class flag at the call

constexpr uint32_t PLATFORM_CELL = EClassWriterPlatform::CELL;
constexpr uint32_t PLATFORM_CAFE = EClassWriterPlatform::CAFE;

const unsigned char g_Zeros[16] = {};
// The canonical address of the empty shared text.
const char g_EmptySharedText[1] = {0};

uint64_t AlignUp(uint64_t value, uint32_t alignment)
{
    if (alignment < 2)
        return value;
    return (value + alignment - 1) / alignment * alignment;
}

void Append(ksl::vector<unsigned char>& out, const void* data, uint32_t size)
{
    if (size == 0)
        return;
    const uint32_t at = out.size();
    out.resize(ksl::checked_count(uint64_t(at) + size));
    std::memcpy(out.data() + at, data, size);
}

void SwapUnit(unsigned char* p, uint32_t size)
{
    for (uint32_t i = 0; i < size / 2; ++i) {
        const unsigned char t = p[i];
        p[i] = p[size - 1 - i];
        p[size - 1 - i] = t;
    }
}

} // namespace

const ClassWriterBase::SPlatformTraits* ClassWriterBase::Traits(uint32_t platform)
{
    static const SPlatformTraits traits[EClassWriterPlatform::COUNT] = {
        {"Win32", 0, 4, true, false}, {"Xenon", 1, 4, true, false},   {"Win64", 0, 8, false, false},
        {"Cell", 1, 4, false, true},  {"Cafe", 1, 4, false, false},   {"Durango", 0, 8, false, false},
        {"Orbis", 0, 8, false, true}, {"Linux32", 0, 4, true, false}, {"Linux64", 0, 8, false, true},
    };
    return platform < EClassWriterPlatform::COUNT ? &traits[platform] : nullptr;
}

ClassWriterBase::ClassWriterBase(uint32_t platform) : m_Platform(platform)
{
    const uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    m_HostBigEndian = first == 0 ? 1 : 0;

    const SPlatformTraits* t = Traits(platform);
    KSL_ASSERT(t != nullptr);
    if (t != nullptr) {
        m_TargetBigEndian = t->m_BigEndian;
        m_PointerSize = t->m_PointerSize;
        m_PadAfterVtable = t->m_PadAfterVtable;
        m_ReuseTailPadding = t->m_ReuseTailPadding;
    }
}

ClassWriterBase::~ClassWriterBase()
{
    for (SObjectRecord* r : m_Objects)
        delete r;
    for (SObjectRecord* r : m_FrontObjects)
        delete r;
}

// ---- helpers -------------------------------------------------------------------

void ClassWriterBase::Fail(const char* function, const char* what)
{
    ClassWriterLog::Error("ERROR [%s] %s\n", function, what);
    m_Failed = true;
}

ClassWriterBase::SObjectRecord* ClassWriterBase::WriteTarget(const char* function)
{
    if (m_Finished) {
        Fail(function, "write after Finish");
        return nullptr;
    }
    SObjectRecord* b = Top();
    if (b == nullptr)
        Fail(function, "write with no object open");
    return b;
}

bool ClassWriterBase::AnyTail(const SObjectRecord* b) const
{
    for (const SFrame& f : b->m_Frames)
        if (f.m_Flags & FRAME_TAIL)
            return true;
    return false;
}

bool ClassWriterBase::InRepeatedTail(const SObjectRecord* b) const
{
    return !b->m_Frames.empty() && AnyTail(b) && b->m_OnceSet.contains(b->m_Frames.back().m_ClassId);
}

void ClassWriterBase::AlignStep(SObjectRecord* b, uint32_t alignment)
{
    if (alignment < 2)
        return;
    if (alignment > b->m_LargestAlignment)
        b->m_LargestAlignment = alignment;
    const uint64_t padded = AlignUp(b->m_Data.size(), alignment);
    if (padded > b->m_Data.size())
        b->m_Data.resize(ksl::checked_count(padded), 0);
}

void ClassWriterBase::WriteUnits(const void* data, uint32_t unitSize, uint32_t unitCount, uint32_t alignment)
{
    const uint32_t size = unitSize * unitCount;
    if (!Swapping() || unitSize < 2) {
        WriteRaw(data, size, alignment);
        return;
    }
    unsigned char buffer[64];
    KSL_ASSERT(size <= sizeof(buffer));
    std::memcpy(buffer, data, size);
    for (uint32_t i = 0; i < unitCount; ++i)
        SwapUnit(buffer + i * unitSize, unitSize);
    WriteRaw(buffer, size, alignment);
}

void ClassWriterBase::PutU32(ksl::vector<unsigned char>& out, uint32_t value) const
{
    unsigned char bytes[4];
    std::memcpy(bytes, &value, 4);
    if (Swapping())
        SwapUnit(bytes, 4);
    Append(out, bytes, 4);
}

bool ClassWriterBase::SetRawMode(bool raw)
{
    const bool previous = m_RawMode;
    m_RawMode = raw;
    return previous;
}

// ---- objects -------------------------------------------------------------------

bool ClassWriterBase::RegisterObject(const void* object, uint32_t count, bool front, uint32_t alignment,
                                     uint32_t reserve)
{
    if (object == nullptr || count == 0)
        return false;
    if (m_Registry.contains(object) || m_FrontRegistry.contains(object))
        return false;
    if (m_Finished) {
        Fail("ClassWriterBase::RegisterObject", "object registered after Finish");
        return false;
    }
    // The block stack is bounded: refuse the object rather than write past it.
    // Its pointers then stay unresolved and Finish fails.
    if (m_BlockTop + 1 >= MAX_BLOCKS) {
        Fail("ClassWriterBase::RegisterObject", "objects nested deeper than 256");
        return false;
    }

    SObjectRecord* r = new SObjectRecord;
    r->m_Address = object;
    r->m_ElementCount = count;
    r->m_Front = front;
    r->m_LargestAlignment = alignment;
    if (front) {
        m_FrontObjects.push_back(r);
        m_FrontRegistry.insert(object, r);
    }
    else {
        m_Objects.push_back(r);
        m_Registry.insert(object, r);
    }
    if (reserve != 0)
        r->m_Data.reserve(reserve);
    m_Blocks[++m_BlockTop] = r;
    return true;
}

ClassWriterObjectGuard ClassWriterBase::BeginObject(const void* object, bool front, uint32_t alignment,
                                                    uint32_t reserve)
{
    const bool isNew = RegisterObject(object, 1, front, alignment, reserve);
    return ClassWriterObjectGuard(isNew, this, object);
}

void ClassWriterBase::EndObject(const void* object) { EndObjectArray(object); }

void ClassWriterBase::EndObjectArray(const void* object)
{
    SObjectRecord* b = Top();
    if (b == nullptr || b->m_Address != object)
        return;

    while (!b->m_Frames.empty())
        EndClass(b);
    AlignStep(b, b->m_LargestAlignment);

    if (!b->m_Tail.empty()) {
        b->m_OnceSet.clear();
        const uint32_t s = b->m_Data.size();
        Append(b->m_Data, b->m_Tail.data(), b->m_Tail.size());
        b->m_Tail.clear();
        for (SFixup& f : b->m_Fixups)
            if (f.m_Tail) {
                f.m_Offset += s;
                f.m_Tail = false;
            }
    }
    AlignStep(b, b->m_LargestAlignment);

    const uint64_t expected = uint64_t(b->m_ElementSize) * b->m_ElementCount;
    if (b->m_ElementSize > 0 && expected != b->m_Data.size()) {
        ClassWriterLog::Clog("ERROR [%s] Data size mismatch writing object of class %08X, probably some fields are "
                             "missing [%d saved, %d expected]!\n",
                             "ClassWriterBase::EndObjectArray", b->m_ClassId, int(b->m_Data.size()), int(expected));
        DumpStorage(b);
        b->m_Data.resize(ksl::checked_count(expected), 0);
    }
    m_Blocks[m_BlockTop--] = nullptr;
}

// ---- class frames --------------------------------------------------------------

ClassWriterClassGuard ClassWriterBase::BeginClass(uint32_t classId, uint32_t size, uint32_t classFlags,
                                                  uint32_t layoutFlags, uint32_t alignment)
{
    SObjectRecord* b = WriteTarget("ClassWriterBase::BeginClass");
    if (b == nullptr)
        return ClassWriterClassGuard(this, nullptr);

    uint8_t flags = 0;
    if (layoutFlags & 4)
        flags |= FRAME_TAIL;
    if (layoutFlags & 1)
        flags |= FRAME_START_PTR;
    if (layoutFlags & 2)
        flags |= FRAME_EXTRA_PTR;
    if (classFlags & 1)
        flags |= FRAME_CLASS;
    if (m_CompleteClass)
        flags |= FRAME_COMPLETE;
    m_CompleteClass = false;

    if (!b->m_HadFrame) {
        b->m_HadFrame = true;
        b->m_ClassId = classId;
        b->m_ElementSize = size;
    }
    b->m_Frames.push_back(SFrame{classId, size, alignment, flags});

    if (AnyTail(b) && m_Platform != PLATFORM_CELL)
        WritePointer(nullptr);
    if ((flags & FRAME_START_PTR) && (flags & (FRAME_CLASS | FRAME_EXTRA_PTR)) && m_Platform != PLATFORM_CAFE) {
        WritePointer(nullptr); // the virtual-table pointer
        if (m_PadAfterVtable)
            AlignStep(b, b->m_Frames.back().m_Alignment);
    }
    if ((flags & FRAME_EXTRA_PTR) && m_Platform != PLATFORM_CELL)
        WritePointer(nullptr);
    AlignStep(b, alignment);
    return ClassWriterClassGuard(this, b);
}

ClassWriterClassGuard ClassWriterBase::BeginClassLayout(uint32_t classId, const uint64_t* desc, uint32_t classFlags,
                                                        uint32_t layoutFlags)
{
    uint32_t size = 0;
    uint32_t alignment = 0;
    if (!ClassLayout::Compute(m_Platform, desc, false, size, alignment))
        Fail("ClassWriterBase::BeginClassLayout", "type descriptor nested too deep");
    return BeginClass(classId, size, classFlags, layoutFlags, alignment);
}

void ClassWriterBase::EndClass(void* block)
{
    SObjectRecord* b = Top();
    if (block == nullptr || b != block || b->m_Frames.empty())
        return;
    const SFrame f = b->m_Frames.back();
    if (f.m_ClassId != 0 && f.m_ClassId != 0xFFFFFFFFu && AnyTail(b))
        b->m_OnceSet.insert(f.m_ClassId);
    if (!m_ReuseTailPadding || (f.m_Flags & FRAME_COMPLETE))
        AlignStep(b, f.m_Alignment);
    if (m_Platform == PLATFORM_CAFE && (f.m_Flags & FRAME_START_PTR) && (f.m_Flags & FRAME_CLASS)) {
        // There the virtual-table pointer sits at the end of the class.
        WritePointer(nullptr);
        if (m_PadAfterVtable)
            AlignStep(b, f.m_Alignment);
    }
    b->m_Frames.pop_back();
}

// ---- raw writes and pointers ------------------------------------------------------

void ClassWriterBase::WriteRaw(const void* data, uint32_t size, uint32_t alignment)
{
    SObjectRecord* b = WriteTarget("ClassWriterBase::WriteRaw");
    if (b == nullptr)
        return;
    AlignStep(b, alignment);
    if (InRepeatedTail(b))
        return;
    Append(AnyTail(b) ? b->m_Tail : b->m_Data, data, size);
}

void ClassWriterBase::WritePointer(const void* object)
{
    SObjectRecord* b = WriteTarget("ClassWriterBase::WritePointer");
    if (b == nullptr || InRepeatedTail(b))
        return;
    AlignStep(b, m_PointerSize);
    if (object != nullptr) {
        const bool tail = AnyTail(b);
        b->m_Fixups.push_back(SFixup{tail ? b->m_Tail.size() : b->m_Data.size(), object, tail});
    }
    WriteRaw(g_Zeros, m_PointerSize, m_PointerSize);
}

void ClassWriterBase::PatchPointer(unsigned char* buffer, uint32_t offset, uint32_t targetOffset)
{
    unsigned char bytes[4];
    const uint32_t value = targetOffset + 1;
    std::memcpy(bytes, &value, 4);
    if (Swapping())
        SwapUnit(bytes, 4);
    std::memcpy(buffer + offset, bytes, 4);
}

void ClassWriterBase::WritePointerArray(const void* const* objects, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        WritePointer(objects[i]);
}

void ClassWriterBase::WritePointerArray(const ksl::vector<const void*>& objects)
{
    WritePointerArray(objects.data(), objects.size());
}

// ---- texts -----------------------------------------------------------------------

template <class C>
void ClassWriterBase::WriteStringT(const ksl::string_base<C>& s)
{
    const C* buffer = s.length() != 0 ? s.data() : nullptr;
    const uint32_t stored = s.length() < s.capacity() ? s.length() : s.capacity();
    WritePointer(buffer);
    WriteInt32(uint32_t(s.length()));
    WriteInt32(stored);
    if (buffer == nullptr)
        return;
    ClassWriterObjectGuard object = BeginObject(buffer, false, 1, 0);
    if (!object.IsNew())
        return;
    const uint32_t bytes = uint32_t(sizeof(C)) * (stored + 1);
    ClassWriterClassGuard frame = BeginClass(0xFFFFFFFFu, bytes, 1, 0, 1);
    WriteBytes(reinterpret_cast<const unsigned char*>(buffer), bytes);
}

void ClassWriterBase::WriteString(const ksl::string_base<char>& s) { WriteStringT(s); }
void ClassWriterBase::WriteWideString(const ksl::string_base<char16_t>& s) { WriteStringT(s); }

template <class C>
void ClassWriterBase::WriteCStringT(const C* text)
{
    if (text == nullptr) {
        WritePointer(nullptr);
        return;
    }
    WritePointer(text);
    ClassWriterObjectGuard object = BeginObject(text, false, 1, 0);
    if (!object.IsNew())
        return;
    const uint32_t bytes = uint32_t(sizeof(C)) * (ksl::detail::str_length(text) + 1);
    ClassWriterClassGuard frame = BeginClass(0xFFFFFFFFu, bytes, 1, 0, 1);
    WriteBytes(reinterpret_cast<const unsigned char*>(text), bytes);
}

void ClassWriterBase::WriteCString(const char* text) { WriteCStringT(text); }
void ClassWriterBase::WriteWideCString(const char16_t* text) { WriteCStringT(text); }

void ClassWriterBase::WriteInlineCString(const char* text)
{
    const char* t = text != nullptr ? text : "";
    WriteRaw(t, ksl::detail::str_length(t) + 1, 1);
}

void ClassWriterBase::WriteInlineWideCString(const char16_t* text)
{
    const char16_t* t = text != nullptr ? text : u"";
    WriteRaw(t, 2 * (ksl::detail::str_length(t) + 1), 2);
}

void ClassWriterBase::WriteSharedString(const char* text, uint32_t classId)
{
    if (text == nullptr)
        return;
    SObjectRecord* current = Top();
    const char* canonical = g_EmptySharedText;
    if (text[0] != 0) {
        const ksl::string key(text);
        auto found = m_SharedStrings.find(key);
        if (found == m_SharedStrings.end())
            found = m_SharedStrings.insert(key).first;
        canonical = found->data();
    }
    {
        ClassWriterObjectGuard object = BeginObject(canonical, false, 1, 0);
        if (object.IsNew()) {
            ClassWriterClassGuard frame = BeginClass(classId, 0, 0, 0, 1);
            WriteInlineCString(canonical);
        }
    }
    if (current != nullptr)
        for (SFixup& f : current->m_Fixups)
            if (f.m_Target == text)
                f.m_Target = canonical;
}

// ---- values ----------------------------------------------------------------------

void ClassWriterBase::WriteMtx44(const mtx44& value) { WriteUnits(value.m, 4, 16, 16); }
void ClassWriterBase::WriteMtx(const mtx34& value) { WriteUnits(value.m, 4, 12, 16); }
void ClassWriterBase::WriteAligned16(const void* value) { WriteUnits(value, 4, 4, 16); }
void ClassWriterBase::WriteVec4(const vec4& value) { WriteUnits(&value.x, 4, 4, 4); }
void ClassWriterBase::WriteVec3(const vec3& value)
{
    const float v[3] = {value.x, value.y, value.z};
    WriteUnits(v, 4, 3, 4);
}
void ClassWriterBase::WriteDouble(double value) { WriteUnits(&value, 8, 1, 8); }
void ClassWriterBase::WriteFloat(float value) { WriteUnits(&value, 4, 1, 4); }
void ClassWriterBase::WriteInt32(int32_t value) { WriteUnits(&value, 4, 1, 4); }
void ClassWriterBase::WriteInt32(uint32_t value) { WriteUnits(&value, 4, 1, 4); }
void ClassWriterBase::WriteInt64(long long value) { WriteUnits(&value, 8, 1, 8); }
void ClassWriterBase::WriteInt64(unsigned long long value) { WriteUnits(&value, 8, 1, 8); }
void ClassWriterBase::WriteInt64(long value)
{
    const long long v = value;
    WriteUnits(&v, 8, 1, 8);
}
void ClassWriterBase::WriteInt64(unsigned long value)
{
    const unsigned long long v = value;
    WriteUnits(&v, 8, 1, 8);
}
void ClassWriterBase::WriteInt16(int16_t value) { WriteUnits(&value, 2, 1, 2); }
void ClassWriterBase::WriteInt16(uint16_t value) { WriteUnits(&value, 2, 1, 2); }
void ClassWriterBase::WriteInt8(char value) { WriteRaw(&value, 1, 1); }
void ClassWriterBase::WriteInt8(signed char value) { WriteRaw(&value, 1, 1); }
void ClassWriterBase::WriteInt8(unsigned char value) { WriteRaw(&value, 1, 1); }

void ClassWriterBase::WriteBytes(const char* data, uint32_t size) { WriteRaw(data, size, 1); }
void ClassWriterBase::WriteBytes(const signed char* data, uint32_t size) { WriteRaw(data, size, 1); }
void ClassWriterBase::WriteBytes(const unsigned char* data, uint32_t size) { WriteRaw(data, size, 1); }

void ClassWriterBase::WriteWideStringArray(const ksl::string_base<char16_t>* strings, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        WriteWideString(strings[i]);
}
void ClassWriterBase::WriteStringArray(const ksl::string_base<char>* strings, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        WriteString(strings[i]);
}
void ClassWriterBase::WriteMtx44Array(const mtx44* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        WriteMtx44(values[i]);
}
void ClassWriterBase::WriteMtxArray(const mtx34* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        WriteMtx(values[i]);
}
void ClassWriterBase::WriteAligned16Array(const void* values, uint32_t count)
{
    const unsigned char* p = static_cast<const unsigned char*>(values);
    for (uint32_t i = 0; i < count; ++i)
        WriteAligned16(p + 16 * size_t(i));
}
void ClassWriterBase::WriteVec4Array(const vec4* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        WriteVec4(values[i]);
}
void ClassWriterBase::WriteVec3Array(const vec3* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        WriteVec3(values[i]);
}
void ClassWriterBase::WriteDoubleArray(const double* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        WriteDouble(values[i]);
}
void ClassWriterBase::WriteFloatArray(const float* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        WriteFloat(values[i]);
}
void ClassWriterBase::WriteInt32Array(const int32_t* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        WriteInt32(values[i]);
}
void ClassWriterBase::WriteInt32Array(const uint32_t* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        WriteInt32(values[i]);
}
void ClassWriterBase::WriteInt16Array(const int16_t* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        WriteInt16(values[i]);
}
void ClassWriterBase::WriteInt16Array(const uint16_t* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        WriteInt16(values[i]);
}

// ---- vectors ---------------------------------------------------------------------

template <class T, class F>
void ClassWriterBase::WriteVectorT(const ksl::vector<T>& v, uint32_t elementSize, F writeElement)
{
    const T* items = v.empty() ? nullptr : v.data();
    WritePointer(items);
    WriteInt32(uint32_t(v.size()));
    WriteInt32(v.size() < v.capacity() ? v.size() : v.capacity());
    WriteInt32(uint32_t(v.category()));
    if (items == nullptr || !RegisterObject(items, v.size(), false, 1, 0))
        return;
    // The guard's EndClass finds the block gone after EndObjectArray and does nothing.
    ClassWriterClassGuard frame = BeginClass(0xFFFFFFFFu, elementSize, 1, 0, 1);
    for (const T& item : v)
        writeElement(item);
    EndObjectArray(items);
}

void ClassWriterBase::WriteVector(const ksl::vector<ksl::string_base<char16_t>>& v)
{
    WriteVectorT(v, m_PointerSize + 8, [this](const ksl::string_base<char16_t>& s) { WriteWideString(s); });
}
void ClassWriterBase::WriteVector(const ksl::vector<ksl::string_base<char>>& v)
{
    WriteVectorT(v, m_PointerSize + 8, [this](const ksl::string_base<char>& s) { WriteString(s); });
}
void ClassWriterBase::WriteVector(const ksl::vector<const void*>& v)
{
    WriteVectorT(v, m_PointerSize, [this](const void* p) { WritePointer(p); });
}
void ClassWriterBase::WriteVector(const ksl::vector<mtx44>& v)
{
    WriteVectorT(v, 64, [this](const mtx44& m) { WriteMtx44(m); });
}
void ClassWriterBase::WriteVector(const ksl::vector<mtx34>& v)
{
    WriteVectorT(v, 48, [this](const mtx34& m) { WriteMtx(m); });
}
void ClassWriterBase::WriteVector(const ksl::vector<vec4>& v)
{
    WriteVectorT(v, 16, [this](const vec4& x) { WriteVec4(x); });
}
void ClassWriterBase::WriteVector(const ksl::vector<vec3>& v)
{
    WriteVectorT(v, 12, [this](const vec3& x) { WriteVec3(x); });
}
void ClassWriterBase::WriteVector(const ksl::vector<double>& v)
{
    WriteVectorT(v, 8, [this](double x) { WriteDouble(x); });
}
void ClassWriterBase::WriteVector(const ksl::vector<float>& v)
{
    WriteVectorT(v, 4, [this](float x) { WriteFloat(x); });
}
void ClassWriterBase::WriteVector(const ksl::vector<int32_t>& v)
{
    WriteVectorT(v, 4, [this](int32_t x) { WriteInt32(x); });
}
void ClassWriterBase::WriteVector(const ksl::vector<uint32_t>& v)
{
    WriteVectorT(v, 4, [this](uint32_t x) { WriteInt32(x); });
}
void ClassWriterBase::WriteVector(const ksl::vector<long long>& v)
{
    WriteVectorT(v, 8, [this](long long x) { WriteInt64(x); });
}
void ClassWriterBase::WriteVector(const ksl::vector<unsigned long long>& v)
{
    WriteVectorT(v, 8, [this](unsigned long long x) { WriteInt64(x); });
}
void ClassWriterBase::WriteVector(const ksl::vector<long>& v)
{
    WriteVectorT(v, 8, [this](long x) { WriteInt64(x); });
}
void ClassWriterBase::WriteVector(const ksl::vector<unsigned long>& v)
{
    WriteVectorT(v, 8, [this](unsigned long x) { WriteInt64(x); });
}
void ClassWriterBase::WriteVector(const ksl::vector<int16_t>& v)
{
    WriteVectorT(v, 2, [this](int16_t x) { WriteInt16(x); });
}
void ClassWriterBase::WriteVector(const ksl::vector<uint16_t>& v)
{
    WriteVectorT(v, 2, [this](uint16_t x) { WriteInt16(x); });
}
void ClassWriterBase::WriteVector(const ksl::vector<char>& v)
{
    WriteVectorT(v, 1, [this](char x) { WriteInt8(x); });
}
void ClassWriterBase::WriteVector(const ksl::vector<signed char>& v)
{
    WriteVectorT(v, 1, [this](signed char x) { WriteInt8(x); });
}
void ClassWriterBase::WriteVector(const ksl::vector<unsigned char>& v)
{
    WriteVectorT(v, 1, [this](unsigned char x) { WriteInt8(x); });
}

// ---- layout, linking and output -----------------------------------------------------

bool ClassWriterBase::Finish(bool statistics)
{
    if (m_Finished)
        return m_Linked;
    m_Finished = true;
    if (m_BlockTop >= 0) {
        ClassWriterLog::Error("ERROR [%s] %d object(s) still open\n", "ClassWriterBase::Finish", m_BlockTop + 1);
        m_Failed = true;
    }

    // Front objects come first, in their order.
    m_FrontCount = m_FrontObjects.size();
    if (!m_FrontObjects.empty()) {
        ksl::vector<SObjectRecord*> all(EMem::CLASS_WRITER);
        all.reserve(ksl::checked_count(uint64_t(m_FrontObjects.size()) + m_Objects.size()));
        for (SObjectRecord* r : m_FrontObjects)
            all.push_back(r);
        for (SObjectRecord* r : m_Objects)
            all.push_back(r);
        m_FrontObjects.clear();
        m_Objects.swap(all);
    }

    ksl::map<const void*, SObjectRecord*> lookup(EMem::CLASS_WRITER);
    uint64_t offset = 0;
    for (SObjectRecord* r : m_Objects) {
        offset = AlignUp(offset, r->m_LargestAlignment);
        if (offset + r->m_Data.size() > 0xFFFFFFFFull) {
            ClassWriterLog::Error("ERROR [%s] image larger than 4 GiB\n", "ClassWriterBase::Finish");
            m_Failed = true;
            return false;
        }
        r->m_DataOffset = uint32_t(offset);
        lookup.insert(r->m_Address, r);
        offset += r->m_Data.size();
    }
    m_DataSize = uint32_t(offset);

    bool ok = !m_Failed;
    m_ResolvedPointers = 0;
    for (SObjectRecord* r : m_Objects) {
        for (SFixup& f : r->m_Fixups) {
            SObjectRecord* const* target = lookup.find_value(f.m_Target);
            if (target != nullptr && uint64_t(f.m_Offset) + 4 <= r->m_Data.size()) {
                PatchPointer(r->m_Data.data(), f.m_Offset, (*target)->m_DataOffset);
                f.m_Offset += r->m_DataOffset;
                ++m_ResolvedPointers;
            }
            else {
                ClassWriterLog::Error("    [%s] Cannot find object for pointer: obj=%p, classid=%x, datasize=%d, "
                                      "size=%d, pointer=%p\n",
                                      "ClassWriterBase::Finish", static_cast<const void*>(r), r->m_ClassId,
                                      int(r->m_Data.size()), int(r->m_ElementSize), f.m_Target);
                f.m_Target = nullptr; // marks it unresolved
                ok = false;
            }
        }
    }
    if (statistics)
        ClassWriterLog::Clog("[%s] %u bytes, %u objects (%u in front), %u pointers\n", "ClassWriterBase::Finish",
                             m_DataSize, m_Objects.size(), m_FrontCount, m_ResolvedPointers);
    m_Linked = ok;
    return ok;
}

bool ClassWriterBase::WriteToBuffers(ksl::vector<unsigned char>& data, ksl::vector<unsigned char>& header)
{
    if (!m_Linked) {
        ClassWriterLog::Error("ERROR [%s] no image: Finish %s\n", "ClassWriterBase::WriteToBuffers",
                              m_Finished ? "failed" : "was not called");
        return false;
    }
    const uint64_t headerSize = 4ull * (3 + 3ull * m_Objects.size() + 1 + m_ResolvedPointers);
    header.reserve(ksl::checked_count(header.size() + headerSize));
    data.reserve(ksl::checked_count(uint64_t(data.size()) + m_DataSize));

    PutU32(header, m_DataSize);
    PutU32(header, m_Objects.size());
    PutU32(header, m_FrontCount);
    for (const SObjectRecord* r : m_Objects) {
        PutU32(header, r->m_DataOffset);
        PutU32(header, r->m_ClassId);
        PutU32(header, r->m_ElementCount);
    }
    PutU32(header, m_ResolvedPointers);
    for (const SObjectRecord* r : m_Objects)
        for (const SFixup& f : r->m_Fixups)
            if (f.m_Target != nullptr)
                PutU32(header, f.m_Offset);

    const uint32_t base = data.size();
    for (const SObjectRecord* r : m_Objects) {
        const uint32_t at = base + r->m_DataOffset;
        if (data.size() < at)
            data.resize(at, 0);
        Append(data, r->m_Data.data(), r->m_Data.size());
    }
    if (data.size() < base + m_DataSize)
        data.resize(base + m_DataSize, 0);
    return true;
}

bool ClassWriterBase::WriteToFiles(fs::ifile* data, fs::ifile* header)
{
    if (data == nullptr || header == nullptr) {
        ClassWriterLog::Error("ERROR [%s] no file given\n", "ClassWriterBase::WriteToFiles");
        return false;
    }
    ksl::vector<unsigned char> dataBytes(EMem::CLASS_WRITER);
    ksl::vector<unsigned char> headerBytes(EMem::CLASS_WRITER);
    if (!WriteToBuffers(dataBytes, headerBytes))
        return false;
    if (data->write(dataBytes.data(), dataBytes.size()) != dataBytes.size() ||
        header->write(headerBytes.data(), headerBytes.size()) != headerBytes.size()) {
        ClassWriterLog::Error("ERROR [%s] short write to '%s' or '%s'\n", "ClassWriterBase::WriteToFiles", data->name(),
                              header->name());
        return false;
    }
    return true;
}

// ---- storage dump ----------------------------------------------------------------------

void ClassWriterBase::HexDump(const unsigned char* bytes, uint32_t size, uint32_t byteOrder)
{
    char line[160];
    for (uint32_t row = 0; row < size; row += 16) {
        const uint32_t n = size - row < 16 ? size - row : 16;
        int at = std::snprintf(line, sizeof(line), "0x%04x:    ", row);
        for (uint32_t g = 0; g < 4 && g * 4 < n; ++g) {
            line[at++] = ' ';
            for (uint32_t k = 0; k < 4; ++k) {
                const uint32_t i = byteOrder == 0 ? g * 4 + 3 - k : g * 4 + k;
                if (i < n)
                    at += std::snprintf(line + at, sizeof(line) - at, "%02x", bytes[row + i]);
            }
        }
        if (n < 16) {
            const int pad = int((16 - n) / 4) - 2 * int(n) + 32;
            for (int i = 0; i < pad; ++i)
                line[at++] = ' ';
        }
        at += std::snprintf(line + at, sizeof(line) - at, "    ");
        for (uint32_t i = 0; i < n; ++i) {
            if (i % 4 == 0)
                line[at++] = ' ';
            at += std::snprintf(line + at, sizeof(line) - at, "%02x ", bytes[row + i]);
        }
        line[at++] = '\n';
        line[at] = 0;
        ClassWriterLog::Clog("%s", line);
    }
    ClassWriterLog::Clog("\n");
}

void ClassWriterBase::DumpStorage(const SObjectRecord* b)
{
    ClassWriterLog::Clog("ClassWriter storage dump:\n");
    HexDump(b->m_Data.data(), b->m_Data.size(), m_TargetBigEndian);
    ClassWriterLog::Clog("Object(s) memory dump:\n");
    HexDump(static_cast<const unsigned char*>(b->m_Address), b->m_ElementSize * b->m_ElementCount, m_HostBigEndian);
    ClassWriterLog::Clog("\n");
}
