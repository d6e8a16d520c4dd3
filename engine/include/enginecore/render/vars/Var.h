#pragma once
// Render variables: typed values looked up by name from engine code, game
// code, scripts and shader expressions alike. A descriptor (CVar)
// only records where its value sits; the values live in variable sets
// (CVarSet), at the same index in every set. Every kind is also an extern
// value of the expression language, read from the set handed in as user data.
//
// Names are case-insensitive: the registry keys variables by HashName alone
// and stores the name lower-cased.
#include "enginecore/Export.h"
#include "enginecore/expr/Variable.h"

#include "ksl/string.h"

#include <cstdint>

class CVarSet;

namespace EVarType {
enum TYPE : uint16_t {
    NONE = 0,
    INT = 1,
    FLOAT = 2,
    STRING = 3,
    VEC3 = 4,
    VEC4 = 5,
};
} // namespace EVarType

namespace FVar {
enum FLAGS : uint16_t {
    PRIVATE = 1u << 0,      ///< never registered nor deleted by the registry
    OVERWRITABLE = 1u << 1, ///< a variable script may overwrite the value
};
} // namespace FVar

class ENGINE_API CVar {
public:
    /// Size of the name field; a name has at most NAME_SIZE - 1 characters.
    static constexpr uint32_t NAME_SIZE = 64;

    CVar() = default;
    CVar(const CVar&) = delete;
    CVar& operator=(const CVar&) = delete;
    virtual ~CVar();

    /// Parses `text` and writes the value into `set` (nothing here).
    virtual void SetFromText(const char* text, CVarSet* set);
    /// The value in `set` as text (empty here).
    virtual ksl::string GetAsText(CVarSet* set) const;

    /// Stores the lower-cased name, its hash and the type, takes one
    /// reference, sets the flags to OVERWRITABLE and registers the variable
    /// (creating the manager when there is none). A name of NAME_SIZE
    /// characters or more is refused with a warning.
    bool InitAndRegister(const char* name, uint16_t type);

    void AddRef() { ++m_RefCount; }
    /// Drops one reference (nothing for a PRIVATE variable); at zero the
    /// variable leaves the registry and is deleted.
    void Release();

    /// Value size in a set's byte buffer (0 for a string).
    uint32_t GetValueSize() const;

    char m_Name[NAME_SIZE] = {};
    uint32_t m_ValueIndex = 0;
    uint32_t m_Hash = 0;
    int32_t m_RefCount = 0;
    uint16_t m_Type = EVarType::NONE;
    uint16_t m_Flags = 0;
};

/// The four kinds whose value is a plain record in the set's byte buffer.
template <class T, uint16_t Type>
class ENGINE_API CVarPlain : public CVar, public parser::extern_eval<T> {
public:
    static constexpr uint16_t TYPE = Type;

    /// Reserves the value in `set`, registers the variable (false when that
    /// fails) and writes `value` into `set`.
    bool InitInSet(const char* name, const T& value, CVarSet* set);

    /// The value in `set`; zero when the set's buffer does not cover it.
    T Read(CVarSet* set) const;
    /// Writes the value into `set` and queues the set; nothing when the
    /// buffer does not cover it.
    void Write(CVarSet* set, const T& value) const;

    void SetFromText(const char* text, CVarSet* set) override;
    ksl::string GetAsText(CVarSet* set) const override;

    void evaluate(void* target, T* out, int32_t arg, void* user) override;
    void on_release() override { Release(); }
};

using CVarInt = CVarPlain<int32_t, EVarType::INT>;
using CVarFloat = CVarPlain<float, EVarType::FLOAT>;
using CVarVec3 = CVarPlain<vec3, EVarType::VEC3>;
using CVarVec4 = CVarPlain<vec4, EVarType::VEC4>;

extern template class CVarPlain<int32_t, EVarType::INT>;
extern template class CVarPlain<float, EVarType::FLOAT>;
extern template class CVarPlain<vec3, EVarType::VEC3>;
extern template class CVarPlain<vec4, EVarType::VEC4>;

/// A text value, kept in every set's string list at the same index.
class ENGINE_API CVarString : public CVar, public parser::extern_eval<ksl::string> {
public:
    static constexpr uint16_t TYPE = EVarType::STRING;

    /// Appends the text to `set`'s string list and registers the variable.
    bool InitInSet(const char* name, const char* text, CVarSet* set);
    ksl::string Read(CVarSet* set) const;
    void Write(CVarSet* set, const char* text) const;

    void SetFromText(const char* text, CVarSet* set) override;
    ksl::string GetAsText(CVarSet* set) const override;

    void evaluate(void* target, ksl::string* out, int32_t arg, void* user) override;
    void on_release() override { Release(); }
};
