#pragma once
// Small fixtures for the reflection tests: an object with one member of every
// value type, descriptions that unregister themselves when the test ends,
// and memory files for the binary forms.
#include "enginecore/rtti/PtrResolver.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIField.h"
#include "enginecore/rtti/RTTIFieldEnum.h"
#include "enginecore/rtti/RTTIFieldString.h"
#include "enginecore/rtti/RTTIObject.h"

#include "vfsys/fs/VectorFile.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace rttitest {

/// An object whose class is whatever the test says.
class CValues : public CRTTIObject {
public:
    const CRTTI* GetRTTI() const override { return m_Class; }
    bool ShouldSaveField(const CRTTIField* field) const override { return field != m_Refused; }

    const CRTTI* m_Class = nullptr;
    const CRTTIField* m_Refused = nullptr;
    int8_t m_Char = 0;
    uint8_t m_UChar = 0;
    int16_t m_Short = 0;
    uint16_t m_UShort = 0;
    int32_t m_Int = 0;
    uint32_t m_UInt = 0;
    int64_t m_Int64 = 0;
    uint64_t m_UInt64 = 0;
    float m_Float = 0.0f;
    double m_Double = 0.0;
    bool m_Bool = false;
    vec2 m_Vec2;
    vec3 m_Vec3;
    vec4 m_Vec4;
    quat m_Quat;
    mtx34 m_Mtx34;
    mtx44 m_Mtx44;
    ksl::string m_String;
    ksl::tstring m_TString;
    int32_t m_Enum = 0;
    int64_t m_Tags = 0;
};

/// Byte offset of a member from the reflected-object base.
template <class M>
uint32_t OffsetOf(M CValues::*member)
{
    static CValues probe;
    const char* base = reinterpret_cast<const char*>(static_cast<const CRTTIObject*>(&probe));
    return static_cast<uint32_t>(reinterpret_cast<const char*>(&(probe.*member)) - base);
}

/// A native field of type F over a member, initialised with a descriptor.
template <class F, class M>
F* MakeField(const char* name, M CValues::*member, const char* descriptor = nullptr)
{
    F* f = new F(OffsetOf(member));
    f->Initialize(name, descriptor, 0);
    return f;
}

/// Owns descriptions made in a test; they unregister when it ends (newest
/// first, so derived classes go before their bases).
class CClasses {
public:
    ~CClasses()
    {
        while (!m_Classes.empty())
            m_Classes.pop_back();
    }
    CRTTI* Add(const char* name, int32_t id, const CRTTI* base = nullptr, const CRTTI* engine = nullptr,
               CRTTI::TFieldRegistration fields = nullptr, bool isInterface = false, bool isAbstract = false)
    {
        m_Classes.push_back(
            std::make_unique<CRTTI>(name, id, fields, base, engine, nullptr, isInterface, isAbstract, 0, EMem::RTTI));
        return m_Classes.back().get();
    }

private:
    std::vector<std::unique_ptr<CRTTI>> m_Classes;
};

/// A resolver that records the keys handed to it.
class CRecordingResolver : public IPtrResolver {
public:
    void AddReference(CRTTIObject*, const CRTTIField*, uint64_t key) override { m_Keys.push_back(key); }
    void AddReferences(CRTTIObject*, const CRTTIField*, const ksl::vector<uint64_t>& keys) override
    {
        for (uint64_t k : keys)
            m_Keys.push_back(k);
    }
    std::vector<uint64_t> m_Keys;
};

/// The bytes a field's Save writes for an object.
inline std::vector<uint8_t> SaveBytes(const CRTTIField& field, const CRTTIObject& object)
{
    ksl::vector<uint8_t> bytes;
    fs::vectorfile file;
    file.open_from_memory(EFSMode::WRITE, bytes, false);
    field.Save(&object, file);
    file.close();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

/// Loads the bytes into the object through the field; the Load result.
inline bool LoadBytes(const CRTTIField& field, CRTTIObject& object, const std::vector<uint8_t>& data)
{
    ksl::vector<uint8_t> bytes;
    for (uint8_t b : data)
        bytes.push_back(b);
    fs::vectorfile file;
    file.open_from_memory(EFSMode::READ, bytes, false);
    CRecordingResolver resolver;
    const bool ok = field.Load(&object, file, resolver, false);
    file.close();
    return ok;
}

} // namespace rttitest
