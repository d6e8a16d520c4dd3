#pragma once
// Fixtures for the reflected-object tests: game objects with ids and
// engine-side partners, a world that finds them by id and network pointer,
// and CNode, an object with one member of every reference and list kind
// whose class description the test builds.
#include "RttiTestUtil.h"

#include "enginecore/gamescript/GSObject.h"
#include "enginecore/rtti/RTTIFieldPtr.h"
#include "enginecore/rtti/RTTIFieldRawPtr.h"
#include "enginecore/rtti/RTTIFieldTag.h"
#include "enginecore/rtti/RTTIFieldTrigger.h"
#include "enginecore/rtti/RTTIFieldVector.h"

#include <map>
#include <string>

namespace rttitest {

class CTestGameObject;

class CTestEngineObject : public CGSObject {
public:
    int32_t GetID() const override { return m_Id; }
    IGSObject* GetGameObject() const override { return m_Game; }
    bool HasPrivateOwner() const override { return m_Private; }
    /// The partner answers with its game object's class, and the game
    /// object's script-side fields live in the game object.
    const CRTTI* GetRTTI() const override;
    CRTTIObject* GetScriptRTTIObject() override;
    const CRTTIObject* GetScriptRTTIObject() const override;

    int32_t m_Id = -1;
    IGSObject* m_Game = nullptr;
    bool m_Private = false;
    const CRTTI* m_Class = nullptr;
};

/// Game objects by id for the owners' look-ups.
struct SWorld {
    std::map<int32_t, IGSObject*> m_ById;
};

/// A game object whose partner lives inside it. Its network pointer is
/// {id * 100, 7}.
class CTestGameObject : public IGSObject {
public:
    explicit CTestGameObject(int32_t id = -1, bool isPrivate = false)
    {
        m_Engine.m_Id = id;
        m_Engine.m_Game = this;
        m_Engine.m_Private = isPrivate;
    }
    CGSObject* GetEngineObject() const override { return const_cast<CTestEngineObject*>(&m_Engine); }
    const CRTTI* GetRTTI() const override { return m_Class; }
    SRttiNetPointer GetNetPointer() const override
    {
        SRttiNetPointer p;
        p.m_Id = int64_t(GetID()) * 100;
        p.m_Index = 7;
        return p;
    }
    IGSObject* FindObjectByID(int32_t id) const override
    {
        if (m_World == nullptr)
            return nullptr;
        auto it = m_World->m_ById.find(id);
        return it != m_World->m_ById.end() ? it->second : nullptr;
    }

    CTestEngineObject m_Engine;
    const CRTTI* m_Class = nullptr;
    SWorld* m_World = nullptr;
    // Fields a test may describe.
    IGSObject* m_Ptr = nullptr;
    ksl::vector<IGSObject*> m_Ptrs;
};

inline const CRTTI* CTestEngineObject::GetRTTI() const
{
    return m_Class != nullptr ? m_Class : (m_Game != nullptr ? m_Game->GetRTTI() : nullptr);
}
inline CRTTIObject* CTestEngineObject::GetScriptRTTIObject()
{
    return m_Game != nullptr ? static_cast<CRTTIObject*>(m_Game) : this;
}
inline const CRTTIObject* CTestEngineObject::GetScriptRTTIObject() const
{
    return m_Game != nullptr ? static_cast<const CRTTIObject*>(m_Game) : this;
}

/// An object with a member of every reference and list kind.
class CNode : public CRTTIObject {
public:
    const CRTTI* GetRTTI() const override { return m_Class; }
    IGSObject* FindObjectByID(int32_t id) const override
    {
        if (m_World == nullptr)
            return nullptr;
        auto it = m_World->m_ById.find(id);
        return it != m_World->m_ById.end() ? it->second : nullptr;
    }
    IGSObject* FindObjectByNetPointer(const SRttiNetPointer& p) const override
    {
        if (p.m_Index != 7 || p.m_Id % 100 != 0)
            return nullptr;
        return FindObjectByID(static_cast<int32_t>(p.m_Id / 100));
    }
    bool ShouldSaveField(const CRTTIField* field) const override { return field != m_Refused; }
    bool OnFieldChanged(const CRTTIField* field) override
    {
        m_Changed.push_back(field->GetName());
        return true;
    }
    bool OnFailedToLoadField(const char* name, fs::ifile& file, int type, uint32_t size) override
    {
        m_Failed.push_back(std::string(name) + ":" + std::to_string(type) + ":" + std::to_string(size));
        if (!m_ConsumeFailed)
            return false;
        std::vector<uint8_t> bytes(size);
        file.read(bytes.data(), size);
        return true;
    }

    const CRTTI* m_Class = nullptr;
    const CRTTIField* m_Refused = nullptr;
    SWorld* m_World = nullptr;
    bool m_ConsumeFailed = false;
    std::vector<std::string> m_Changed;
    std::vector<std::string> m_Failed;

    int32_t m_Int = 0;
    float m_Float = 0.0f;
    ksl::string m_String;
    IGSObject* m_Ptr = nullptr;
    ksl::vector<IGSObject*> m_Ptrs;
    CRTTIObject* m_Raw = nullptr;
    ksl::vector<CRTTIObject*> m_Raws;
    CTag m_Tag;
    ksl::vector<CTag> m_Tags;
    ksl::vector<ksl::string> m_Strings;
    ksl::vector<vec3> m_Vec3s;
    ksl::vector<int32_t> m_Ints;
    ksl::vector<uint16_t> m_UShorts;
    ksl::vector<int8_t> m_Chars;
};

/// Byte offset of a member of C from its reflected-object base.
template <class C, class M>
uint32_t OffsetIn(M C::*member)
{
    static C probe;
    const char* base = reinterpret_cast<const char*>(static_cast<const CRTTIObject*>(&probe));
    return static_cast<uint32_t>(reinterpret_cast<const char*>(&(probe.*member)) - base);
}

/// A native field of type F over a member of C.
template <class F, class C, class M, class... Extra>
F* NodeField(const char* name, M C::*member, const char* descriptor = nullptr, Extra... extra)
{
    F* f = new F(OffsetIn(member), extra...);
    f->Initialize(name, descriptor, 0);
    return f;
}

/// A description that creates CNode objects of itself.
class CNodeClass : public CRTTI {
public:
    CNodeClass(const char* name, int32_t id, const CRTTI* base = nullptr)
        : CRTTI(name, id, nullptr, base, nullptr, nullptr, false, false, sizeof(CNode), EMem::RTTI)
    {
    }
    CRTTIObject* CreateInstance() const override
    {
        CNode* node = new CNode();
        node->m_Class = this;
        return node;
    }
};

/// Memory file over a byte vector.
struct SMemFile {
    explicit SMemFile(EFSMode::TYPE mode) { m_File.open_from_memory(mode, m_Bytes, false); }
    SMemFile(EFSMode::TYPE mode, const std::vector<uint8_t>& data)
    {
        for (uint8_t b : data)
            m_Bytes.push_back(b);
        m_File.open_from_memory(mode, m_Bytes, false);
    }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(m_Bytes.begin(), m_Bytes.end()); }

    ksl::vector<uint8_t> m_Bytes;
    fs::vectorfile m_File;
};

/// Little-endian record builder for hand-made field records.
struct SRecord {
    SRecord& U8(uint8_t v)
    {
        m_Bytes.push_back(v);
        return *this;
    }
    SRecord& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    SRecord& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    SRecord& U64(uint64_t v) { return U32(uint32_t(v)).U32(uint32_t(v >> 32)); }
    SRecord& Text(const std::string& s)
    {
        U16(uint16_t(s.size()));
        for (char c : s)
            U8(uint8_t(c));
        return *this;
    }
    /// One entry: type, name, size and the value bytes.
    SRecord& Entry(uint8_t type, const std::string& name, const std::vector<uint8_t>& value)
    {
        U8(type).Text(name).U32(uint32_t(value.size()));
        for (uint8_t b : value)
            U8(b);
        return *this;
    }
    std::vector<uint8_t> m_Bytes;
};

} // namespace rttitest
