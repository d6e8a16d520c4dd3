#pragma once
// List fields: vectors of strings (30), of vec3 (38) and of small integers
// (39-44, CRTTIFieldVectorTyped).
//
// Text: each element's text followed by ";" (the last one included).
// Parsing cuts the text at every separator (";", line feed, carriage
// return, tab); every piece followed by a separator becomes an element,
// empty pieces included, and a piece after the last separator is dropped.
// A vec3 piece may give fewer than three numbers: the missing components
// keep those of the previous element.
// File: strings as the file's vector of strings (u32 count, then each
// string); vec3 and integers a signed 32-bit count, then the element bytes.
// A count that the file cannot hold is refused before anything is reserved.
// No buffer form: a container object carries no meaning outside the process,
// so the buffer operations answer 0.
#include "enginecore/math/Vec3.h"
#include "enginecore/rtti/RTTIFieldStorage.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>
#include <cstdlib>

/// The separators of every list field's text form.
ENGINE_API const char* GetRTTIListSeparators();

/// The common part of the list fields over element type E.
template <class E>
class CRTTIFieldList : public CRTTIField {
public:
    using TVector = ksl::vector<E>;

    ksl::string ToString(const CRTTIObject* object) const override
    {
        TVector value;
        Get(object, value);
        return ConvertToString(value);
    }
    void FromString(CRTTIObject* object, const char* text) const override
    {
        TVector value;
        ConvertFromString(text, value);
        Set(object, value);
    }
    int ToBuffer(const CRTTIObject*, void*, int) const override { return 0; }
    int FromBuffer(CRTTIObject*, const void*, int) const override { return 0; }
    int GetBufferDataSize(const CRTTIObject*) const override { return 0; }

    static const char* GetSeparators() { return GetRTTIListSeparators(); }

    virtual void Get(const CRTTIObject* object, TVector& value) const = 0;
    virtual void Set(CRTTIObject* object, const TVector& value) const = 0;
    virtual ksl::string ConvertToString(const TVector& value) const = 0;
    /// Empties the vector, then appends the parsed elements (none for null).
    virtual void ConvertFromString(const char* text, TVector& value) const = 0;
};

class ENGINE_API CRTTIFieldStringVector : public CRTTIFieldList<ksl::string> {
public:
    CRTTIFieldStringVector();

    bool CompareStringA(const CRTTIObject* object, const char* text) const override;
    bool Save(const CRTTIObject* object, fs::ifile& file) const override;
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const override;
    ksl::string ConvertToString(const TVector& value) const override;
    void ConvertFromString(const char* text, TVector& value) const override;
};

class ENGINE_API CRTTIFieldVec3Vector : public CRTTIFieldList<vec3> {
public:
    CRTTIFieldVec3Vector();

    bool CompareStringA(const CRTTIObject* object, const char* text) const override;
    bool Save(const CRTTIObject* object, fs::ifile& file) const override;
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const override;
    ksl::string ConvertToString(const TVector& value) const override;
    void ConvertFromString(const char* text, TVector& value) const override;
};

namespace rtti_detail {
/// Reads a signed 32-bit count of elements of `width` bytes and checks it
/// against what the file still holds (logged, false when it cannot).
ENGINE_API bool ReadElementCount(fs::ifile& file, uint32_t width, const CRTTIField& field, int32_t& count);
ENGINE_API void AppendIntText(ksl::string& out, int64_t value);
/// Splits at the separators; `piece` gets each terminated piece.
ENGINE_API void SplitListText(const char* text, void (*piece)(void* context, const char* text), void* context);
/// The file form of a counted vector: a signed 32-bit count, then each
/// element through `writeOne`. False at the first refused write.
template <class V, class WriteOne>
bool WriteCounted(fs::ifile& file, const V& value, WriteOne writeOne)
{
    const int32_t count = static_cast<int32_t>(value.size());
    if (!WriteValueBytes(file, &count, 4))
        return false;
    for (const auto& element : value)
        if (!writeOne(element))
            return false;
    return true;
}
} // namespace rtti_detail

/// A vector of integers of type E with type code `Type`.
template <class E, ERTTIType::TYPE Type>
class CRTTIFieldVectorTyped : public CRTTIFieldList<E> {
public:
    using TVector = ksl::vector<E>;

    CRTTIFieldVectorTyped()
    {
        this->m_Type = Type;
        this->m_EditFlags = FRTTIEditFlags::EDIT;
    }

    bool CompareStringA(const CRTTIObject* object, const char* text) const override
    {
        TVector parsed;
        ConvertFromString(text, parsed);
        TVector stored;
        this->Get(object, stored);
        if (parsed.size() != stored.size())
            return false;
        for (uint32_t i = 0; i < parsed.size(); ++i)
            if (parsed[i] != stored[i])
                return false;
        return true;
    }
    bool Save(const CRTTIObject* object, fs::ifile& file) const override
    {
        TVector value;
        this->Get(object, value);
        return rtti_detail::WriteCounted(file, value,
                                         [&](const E& e) { return rtti_detail::WriteValueBytes(file, &e, sizeof(E)); });
    }
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver&, bool) const override
    {
        int32_t count = 0;
        if (!rtti_detail::ReadElementCount(file, sizeof(E), *this, count))
            return false;
        TVector value;
        if (count > 0) {
            value.resize(static_cast<uint32_t>(count));
            if (!rtti_detail::ReadValueBytes(file, value.data(), sizeof(E) * static_cast<uint32_t>(count), *this))
                return false;
        }
        this->Set(object, value);
        return true;
    }
    ksl::string ConvertToString(const TVector& value) const override
    {
        ksl::string out;
        for (const E& e : value) {
            out += ConvertToString(e);
            out += ";";
        }
        return out;
    }
    void ConvertFromString(const char* text, TVector& value) const override
    {
        value.clear();
        struct SContext {
            const CRTTIFieldVectorTyped* m_Field;
            TVector* m_Value;
        } context{this, &value};
        rtti_detail::SplitListText(
            text,
            [](void* c, const char* piece) {
                auto* ctx = static_cast<SContext*>(c);
                E e{};
                ctx->m_Field->ConvertFromString(piece, e);
                ctx->m_Value->push_back(e);
            },
            &context);
    }
    /// One element in its decimal form.
    virtual ksl::string ConvertToString(const E& value) const
    {
        ksl::string out;
        rtti_detail::AppendIntText(out, static_cast<int64_t>(value));
        return out;
    }
    /// atoi of the piece (0 for a text without a number), cut to E.
    virtual void ConvertFromString(const char* text, E& value) const
    {
        value = static_cast<E>(std::strtol(text != nullptr ? text : "", nullptr, 10));
    }
};

using CRTTIFieldCharVector = CRTTIFieldVectorTyped<int8_t, ERTTIType::CHAR_VECTOR>;
using CRTTIFieldUCharVector = CRTTIFieldVectorTyped<uint8_t, ERTTIType::UCHAR_VECTOR>;
using CRTTIFieldShortVector = CRTTIFieldVectorTyped<int16_t, ERTTIType::SHORT_VECTOR>;
using CRTTIFieldUShortVector = CRTTIFieldVectorTyped<uint16_t, ERTTIType::USHORT_VECTOR>;
using CRTTIFieldIntVector = CRTTIFieldVectorTyped<int32_t, ERTTIType::INT_VECTOR>;
using CRTTIFieldUIntVector = CRTTIFieldVectorTyped<uint32_t, ERTTIType::UINT_VECTOR>;

template <class Base>
using CRTTIFieldListNative = CRTTIFieldNativeStorage<typename Base::TVector, Base, ERTTIStorage::ENGINE_NATIVE>;
template <class Base>
using CRTTIFieldListNativeScript = CRTTIFieldNativeStorage<typename Base::TVector, Base, ERTTIStorage::SCRIPT_NATIVE>;

using CRTTIFieldStringVectorNative = CRTTIFieldListNative<CRTTIFieldStringVector>;
using CRTTIFieldStringVectorNativeScript = CRTTIFieldListNativeScript<CRTTIFieldStringVector>;
using CRTTIFieldVec3VectorNative = CRTTIFieldListNative<CRTTIFieldVec3Vector>;
using CRTTIFieldVec3VectorNativeScript = CRTTIFieldListNativeScript<CRTTIFieldVec3Vector>;
using CRTTIFieldIntVectorNative = CRTTIFieldListNative<CRTTIFieldIntVector>;
using CRTTIFieldUIntVectorNative = CRTTIFieldListNative<CRTTIFieldUIntVector>;
using CRTTIFieldShortVectorNative = CRTTIFieldListNative<CRTTIFieldShortVector>;
using CRTTIFieldUShortVectorNative = CRTTIFieldListNative<CRTTIFieldUShortVector>;
using CRTTIFieldCharVectorNative = CRTTIFieldListNative<CRTTIFieldCharVector>;
using CRTTIFieldUCharVectorNative = CRTTIFieldListNative<CRTTIFieldUCharVector>;
