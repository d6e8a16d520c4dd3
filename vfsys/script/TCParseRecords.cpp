// Value records, keyword records and the compiled form of a keyword chain.
#include "vfsys/script/TCParse.h"

#include "ScriptInternal.h"

#include <cstdlib>
#include <cstring>

using namespace TCParseDetail;

// ---- CTCPARSE_PARAM ---------------------------------------------------------

CTCPARSE_PARAM::CTCPARSE_PARAM(int32_t type, const char* varName, char component)
    : m_Type(type), m_VarName(StrDup(varName)), m_Component(component)
{
}

CTCPARSE_PARAM::~CTCPARSE_PARAM() { std::free(m_VarName); }

CTCPARSE_PARAM* CTCPARSE_PARAM::CloneOne() const { return new CTCPARSE_PARAM(m_Type, m_VarName, 0); }

CTCPARSE_PARAM* CTCPARSE_PARAM::Clone() const
{
    CTCPARSE_PARAM* first = nullptr;
    CTCPARSE_PARAM** tail = &first;
    for (const CTCPARSE_PARAM* p = this; p != nullptr; p = p->m_Next) {
        *tail = p->CloneOne();
        tail = &(*tail)->m_Next;
    }
    return first;
}

void CTCPARSE_PARAM::DeleteList(CTCPARSE_PARAM* first)
{
    while (first != nullptr) {
        CTCPARSE_PARAM* next = first->m_Next;
        delete first;
        first = next;
    }
}

const char* CTCPARSE_PARAM::TypeName(int32_t type)
{
    static const char* const s_Names[] = {"int", "float", "string", "vec3", "vec4"};
    return type >= 0 && type <= 4 ? s_Names[type] : "?";
}

CTCPARSE_INT::CTCPARSE_INT(int32_t value, const char* varName)
    : CTCPARSE_PARAM(ETCParseType::INT, varName, 0), m_Value(value)
{
}

CTCPARSE_PARAM* CTCPARSE_INT::CloneOne() const { return new CTCPARSE_INT(m_Value, m_VarName); }

CTCPARSE_FLOAT::CTCPARSE_FLOAT(float value, const char* varName, char component)
    : CTCPARSE_PARAM(ETCParseType::FLOAT, varName, component), m_Value(value)
{
}

CTCPARSE_PARAM* CTCPARSE_FLOAT::CloneOne() const { return new CTCPARSE_FLOAT(m_Value, m_VarName, 0); }

CTCPARSE_STRING::CTCPARSE_STRING(const char* text, const char* varName)
    : CTCPARSE_PARAM(ETCParseType::STRING, varName, 0)
{
    if (text != nullptr) {
        m_Text = StrDup(text);
        m_WideText = AnsiToWideDup(text);
    }
}

CTCPARSE_STRING::CTCPARSE_STRING(const char16_t* wideText, const char* varName)
    : CTCPARSE_PARAM(ETCParseType::STRING, varName, 0)
{
    if (wideText != nullptr) {
        m_Text = WideToAnsiDup(wideText);
        m_WideText = WideDup(wideText);
    }
}

CTCPARSE_STRING::~CTCPARSE_STRING()
{
    std::free(m_Text);
    std::free(m_WideText);
}

CTCPARSE_PARAM* CTCPARSE_STRING::CloneOne() const
{
    CTCPARSE_STRING* copy = new CTCPARSE_STRING(static_cast<const char*>(nullptr), m_VarName);
    copy->m_Text = StrDup(m_Text);
    copy->m_WideText = WideDup(m_WideText);
    return copy;
}

CTCPARSE_VEC3::CTCPARSE_VEC3(float ax, float ay, float az, const char* varName)
    : CTCPARSE_PARAM(ETCParseType::VEC3, varName, 0), x(ax), y(ay), z(az)
{
}

CTCPARSE_PARAM* CTCPARSE_VEC3::CloneOne() const { return new CTCPARSE_VEC3(x, y, z, m_VarName); }

CTCPARSE_VEC4::CTCPARSE_VEC4(float ax, float ay, float az, float aw, const char* varName)
    : CTCPARSE_PARAM(ETCParseType::VEC4, varName, 0), x(ax), y(ay), z(az), w(aw)
{
}

CTCPARSE_PARAM* CTCPARSE_VEC4::CloneOne() const { return new CTCPARSE_VEC4(x, y, z, w, m_VarName); }

// ---- CTCPARSE_KEYWORD -------------------------------------------------------

CTCPARSE_KEYWORD::~CTCPARSE_KEYWORD()
{
    CTCPARSE_PARAM::DeleteList(m_Params);
    delete m_Child;
    // The chain is freed in a loop: a script of a million calls must not
    // recurse a million frames deep.
    CTCPARSE_KEYWORD* next = m_Next;
    m_Next = nullptr;
    while (next != nullptr) {
        CTCPARSE_KEYWORD* after = next->m_Next;
        next->m_Next = nullptr;
        delete next;
        next = after;
    }
}

uint32_t CTCPARSE_KEYWORD::GetHash()
{
    if (m_Hash == 0xFFFFFFFFu)
        m_Hash = CTCParse::HashName(m_Name);
    return m_Hash;
}

const CTCPARSE_PARAM* CTCPARSE_KEYWORD::GetParam(int index) const
{
    if (index < 0)
        return nullptr;
    const CTCPARSE_PARAM* p = m_Params;
    for (int i = 0; p != nullptr && i < index; ++i)
        p = p->m_Next;
    return p;
}

const char* CTCPARSE_KEYWORD::GetStringParam(int index) const
{
    const CTCPARSE_PARAM* p = GetParam(index);
    if (p == nullptr || p->m_Type != ETCParseType::STRING)
        return nullptr;
    return static_cast<const CTCPARSE_STRING*>(p)->m_Text;
}

STCParseVec4 CTCPARSE_KEYWORD::GetVec4Param() const
{
    const CTCPARSE_PARAM* p = GetParam(1);
    if (p == nullptr || p->m_Type != ETCParseType::VEC4)
        return STCParseVec4{0.0f, 0.0f, 0.0f, 0.0f};
    const CTCPARSE_VEC4* v = static_cast<const CTCPARSE_VEC4*>(p);
    return STCParseVec4{v->x, v->y, v->z, v->w};
}

void CTCPARSE_KEYWORD::AppendParam(CTCPARSE_PARAM* param)
{
    if (param == nullptr)
        return;
    CTCPARSE_PARAM** tail = &m_Params;
    while (*tail != nullptr)
        tail = &(*tail)->m_Next;
    *tail = param;
}

CTCPARSE_KEYWORD* CTCPARSE_KEYWORD::Clone() const
{
    CTCPARSE_KEYWORD* first = nullptr;
    CTCPARSE_KEYWORD** tail = &first;
    for (const CTCPARSE_KEYWORD* k = this; k != nullptr; k = k->m_Next) {
        CTCPARSE_KEYWORD* copy = new CTCPARSE_KEYWORD;
        std::memcpy(copy->m_Name, k->m_Name, sizeof(copy->m_Name));
        copy->m_Hash = k->m_Hash;
        copy->m_Params = k->m_Params != nullptr ? k->m_Params->Clone() : nullptr;
        copy->m_Child = k->m_Child != nullptr ? k->m_Child->Clone() : nullptr;
        *tail = copy;
        tail = &copy->m_Next;
    }
    return first;
}

// ---- compiled form ----------------------------------------------------------
// A flat stream of little-endian 32-bit words: 16 starts a keyword (name
// length, name, parameter entries), 32 starts its child chain, 0xFFFFFFFF
// ends a chain; a parameter entry starts with its type (0 to 4).

namespace {

constexpr uint32_t COMPILED_KEYWORD = 16;
constexpr uint32_t COMPILED_CHILD = 32;
constexpr uint32_t COMPILED_END = 0xFFFFFFFFu;

struct SCompiledWriter {
    FILE* m_Out;
    bool m_Ok = true;

    void Bytes(const void* data, size_t size)
    {
        if (size != 0 && std::fwrite(data, 1, size, m_Out) != size)
            m_Ok = false;
    }
    void U32(uint32_t value)
    {
        const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
        Bytes(b, 4);
    }
    void F32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void Text(const char* text)
    {
        const size_t n = text != nullptr ? std::strlen(text) : 0;
        U32(static_cast<uint32_t>(n));
        Bytes(text, n);
    }

    void Param(const CTCPARSE_PARAM* p)
    {
        U32(static_cast<uint32_t>(p->m_Type));
        switch (p->m_Type) {
        case ETCParseType::INT: U32(static_cast<uint32_t>(static_cast<const CTCPARSE_INT*>(p)->m_Value)); break;
        case ETCParseType::FLOAT: F32(static_cast<const CTCPARSE_FLOAT*>(p)->m_Value); break;
        case ETCParseType::STRING: Text(static_cast<const CTCPARSE_STRING*>(p)->m_Text); break;
        case ETCParseType::VEC3: {
            const CTCPARSE_VEC3* v = static_cast<const CTCPARSE_VEC3*>(p);
            F32(v->x);
            F32(v->y);
            F32(v->z);
            break;
        }
        case ETCParseType::VEC4: {
            const CTCPARSE_VEC4* v = static_cast<const CTCPARSE_VEC4*>(p);
            F32(v->x);
            F32(v->y);
            F32(v->z);
            F32(v->w);
            break;
        }
        default: break;
        }
        Text(p->m_VarName);
    }

    void Chain(const CTCPARSE_KEYWORD* k)
    {
        for (; k != nullptr; k = k->m_Next) {
            U32(COMPILED_KEYWORD);
            Text(k->m_Name);
            for (const CTCPARSE_PARAM* p = k->m_Params; p != nullptr; p = p->m_Next)
                Param(p);
            if (k->m_Child != nullptr) {
                U32(COMPILED_CHILD);
                Chain(k->m_Child);
            }
        }
        U32(COMPILED_END);
    }
};

} // namespace

bool CTCPARSE_KEYWORD::SaveCompiled(FILE* out) const
{
    if (out == nullptr)
        return false;
    SCompiledWriter writer{out};
    writer.Chain(this);
    return writer.m_Ok;
}
