// Member access and function calls by name on live objects, through the
// class catalogue. Every failure answers a text for the console.
#include "NativeCall.h"
#include "enginecore/gamescript/symbols/MemberText.h"
#include "enginecore/gamescript/symbols/SymbolDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kNotInitialized[] = "PDB file not initialized or incorrect!";

#ifdef ENGINE_FINAL_BUILD
constexpr bool kCallsAllowed = false; // no code is run by name in shipped builds
#else
constexpr bool kCallsAllowed = true;
#endif

uint64_t FloatBits(float value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(value));
    return bits;
}

uint64_t DoubleBits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(value));
    return bits;
}

bool IsVectorByValue(const ksl::string& type)
{
    return type == "class vec2" || type == "class vec3" || type == "class vec4";
}

ksl::string IntegerResult(int32_t value)
{
    char buffer[48];
    std::snprintf(buffer, sizeof(buffer), "%d (0x%x)", value, uint32_t(value));
    return ksl::string(buffer);
}

} // namespace

int32_t CSymbolDatabase::GetCallType(const char* typeText) { return GetCallTypeOfText(typeText); }

void CSymbolDatabase::ForgetCalled()
{
    m_Called = nullptr;
    m_PointerAdjust = 0;
    m_DeclaringAdjust = 0;
}

CSymbolClass* CSymbolDatabase::LookUp(const char* className, bool forCall)
{
    if (m_Current != nullptr && !(m_Current->GetName() == className)) {
        m_Current = nullptr;
        if (forCall)
            ForgetCalled();
    }
    return FindClass(className);
}

void* CSymbolDatabase::MemberAddress(void* object, CSymbolClass* record, const char* member, const char* pointerBase,
                                     ksl::string& type)
{
    ksl::string owner;
    if (const SSymbolField* field = record->FindField(*m_Source, member, owner)) {
        intptr_t address = reinterpret_cast<intptr_t>(object) - GetBaseOffset(record, pointerBase);
        if (!(owner == record->GetName().c_str()))
            address += GetBaseOffset(record, owner.c_str());
        type = field->m_Type;
        return reinterpret_cast<void*>(address + field->m_Offset);
    }
    if (const SSymbolStaticField* field = record->FindStaticField(*m_Source, member, owner)) {
        type = field->m_Type;
        return field->m_Address != 0 ? reinterpret_cast<void*>(m_Module + field->m_Address) : nullptr;
    }
    return nullptr;
}

ksl::string CSymbolDatabase::GetMember(void* object, const char* className, const char* member, const char* pointerBase)
{
    if (!Initialize())
        return ksl::string(kNotInitialized);
    CSymbolClass* record = LookUp(className, false);
    if (record == nullptr)
        return ksl::string("No such class");
    ksl::string type;
    void* address = MemberAddress(object, record, member, pointerBase, type);
    // A static member without a readable address is as good as absent:
    // reading the module's first bytes would show nonsense.
    if (address == nullptr || object == nullptr)
        return ksl::string("No such member");
    return GetMemberValueText(type.c_str(), address);
}

void CSymbolDatabase::SetMember(void* object, const char* className, const char* member, const char* value,
                                const char* pointerBase)
{
    if (object == nullptr || !Initialize())
        return;
    CSymbolClass* record = LookUp(className, false);
    if (record == nullptr)
        return;
    ksl::string type;
    if (void* address = MemberAddress(object, record, member, pointerBase, type))
        SetMemberValueText(type.c_str(), address, value);
}

ksl::string CSymbolDatabase::PrepareCall(const char* className, const char* function,
                                         const ksl::vector<ksl::string>& arguments)
{
    if (!Initialize())
        return ksl::string(kNotInitialized);
    CSymbolClass* record = LookUp(className, true);
    if (record == nullptr)
        return ksl::string("No such class");
    m_Prepared = nullptr;
    m_ArgumentCount = 0;
    m_ConvertedCount = 0;
    for (int32_t i = 0; i < kMaxArguments; ++i) {
        m_Slots[i] = 0;
        m_TypeCodes[i] = 0;
        m_Strings[i].clear();
        std::memset(m_Vec2[i], 0, sizeof(m_Vec2[i]));
        std::memset(m_Vec3[i], 0, sizeof(m_Vec3[i]));
        std::memset(m_Vec4[i], 0, sizeof(m_Vec4[i]));
    }
    if (arguments.size() > uint32_t(kMaxArguments))
        return ksl::string("Too many parameters");
    m_ArgumentCount = int32_t(arguments.size());
    m_FunctionName = function != nullptr ? function : "";
    ksl::string owner;
    m_Prepared = record->FindFunction(*m_Source, m_FunctionName.c_str(), m_ArgumentCount, owner);
    if (m_Prepared == nullptr)
        return ksl::string("No such function");
    for (int32_t i = 0; i < m_ArgumentCount; ++i)
        m_TypeCodes[i] = GetCallType(m_Prepared->m_ParameterTypes[i].c_str());
    for (const ksl::string& argument : arguments) {
        const int32_t k = m_ConvertedCount++;
        const char* text = argument.c_str();
        switch (m_TypeCodes[k]) {
        case ECallType::CHAR: m_Slots[k] = uint64_t(uint8_t(text[0])); break;
        case ECallType::UNSIGNED_CHAR: m_Slots[k] = uint8_t(std::strtoll(text, nullptr, 10)); break;
        case ECallType::INT:
        case ECallType::UNSIGNED_INT:
        case ECallType::ENUMERATION: m_Slots[k] = uint64_t(int64_t(int32_t(std::strtoll(text, nullptr, 10)))); break;
        case ECallType::INT64: m_Slots[k] = uint64_t(std::strtoll(text, nullptr, 10)); break;
        case ECallType::FLOAT: m_Slots[k] = FloatBits(float(std::atof(text))); break;
        case ECallType::DOUBLE: m_Slots[k] = DoubleBits(std::atof(text)); break;
        case ECallType::BOOL:
            m_Slots[k] = argument == "true" ? 1 : argument == "false" ? 0 : (std::atof(text) != 0.0 ? 1 : 0);
            break;
        case ECallType::STRING: {
            const uint32_t length = argument.size();
            if (length >= 2 && text[0] == '"' && text[length - 1] == '"')
                m_Strings[k] = ksl::string(text + 1, length - 2);
            else
                m_Strings[k] = argument;
            m_Slots[k] = reinterpret_cast<uintptr_t>(&m_Strings[k]);
            break;
        }
        case ECallType::VEC2:
        case ECallType::VEC3:
        case ECallType::VEC4: {
            const int32_t size = m_TypeCodes[k] - ECallType::VEC2 + 2;
            float* target = size == 2 ? m_Vec2[k] : size == 3 ? m_Vec3[k] : m_Vec4[k];
            if (!(argument == "[]")) {
                float v[4] = {};
                const int read = size == 2   ? std::sscanf(text, "[%f %f]", &v[0], &v[1])
                                 : size == 3 ? std::sscanf(text, "[%f %f %f]", &v[0], &v[1], &v[2])
                                             : std::sscanf(text, "[%f %f %f %f]", &v[0], &v[1], &v[2], &v[3]);
                if (read != size)
                    return ksl::string("Invalid vector");
                std::memcpy(target, v, sizeof(float) * size_t(size));
            }
            m_Slots[k] = reinterpret_cast<uintptr_t>(target);
            break;
        }
        default: break;
        }
    }
    return ksl::string();
}

ksl::string CSymbolDatabase::CallFunction(void* object, const char* className, const char* pointerBase)
{
    if (!Initialize())
        return ksl::string(kNotInitialized);
    CSymbolClass* record = LookUp(className, true);
    if (record == nullptr)
        return ksl::string("No such class");
    if (m_Called != nullptr && m_Called != m_Prepared)
        ForgetCalled();
    if (m_Called == nullptr) {
        ksl::string owner;
        const SSymbolFunction* function =
            record->FindFunction(*m_Source, m_FunctionName.c_str(), m_ArgumentCount, owner);
        if (function == nullptr)
            return ksl::string("No such function");
        m_PointerAdjust = GetBaseOffset(record, pointerBase);
        if (!(owner == record->GetName().c_str()))
            m_DeclaringAdjust = GetBaseOffset(record, owner.c_str());
        m_Called = function;
    }
    const SSymbolFunction& function = *m_Called;
    if (function.m_Address == 0)
        return ksl::string("Can't call engine function when vantorengine.pdb is not initialized");

    ksl::string returnType(function.m_ReturnType);
    if (std::strncmp(returnType.c_str(), "const ", 6) == 0)
        returnType = ksl::string(returnType.c_str() + 6);
    const int32_t resultCode = GetCallType(returnType.c_str());
    if (resultCode == ECallType::UNSUPPORTED) {
        ksl::string text("Unsupported return type ");
        text += returnType;
        text += " of function ";
        text += function.m_Name;
        return text;
    }
    if (resultCode == ECallType::UNSIGNED_CHAR ||
        (resultCode > ECallType::VEC4 && resultCode != ECallType::ENUMERATION)) {
        ksl::string text("Unsupported return type ");
        text += returnType;
        return text;
    }
    // Only signatures made wholly of known kinds are called: anything else
    // could not be passed correctly and would corrupt the callee's stack.
    for (int32_t i = 0; i < int32_t(function.m_ParameterTypes.size()); ++i) {
        if (GetCallType(function.m_ParameterTypes[i].c_str()) == ECallType::UNSUPPORTED) {
            ksl::string text("Unsupported parameter type ");
            text += function.m_ParameterTypes[i];
            text += " of function ";
            text += function.m_Name;
            return text;
        }
    }
    if (!kCallsAllowed)
        return ksl::string("Calls by name are not available in this build");
    if (!function.m_Static && object == nullptr)
        return ksl::string("No object to call on");
    if (m_ConvertedCount != int32_t(function.m_ParameterTypes.size()))
        return ksl::string("No such function"); // the preparation stopped early

    SNativeArgument arguments[kMaxNativeArguments];
    int32_t count = 0;
    if (!function.m_Static) {
        arguments[count].m_Kind = ENativeArgument::INTEGER;
        arguments[count++].m_Bits = uint64_t(reinterpret_cast<intptr_t>(object) - m_PointerAdjust + m_DeclaringAdjust);
    }
    for (int32_t i = 0; i < m_ConvertedCount; ++i) {
        SNativeArgument& argument = arguments[count++];
        argument.m_Bits = m_Slots[i];
        switch (m_TypeCodes[i]) {
        case ECallType::FLOAT: argument.m_Kind = ENativeArgument::FLOAT; break;
        case ECallType::DOUBLE: argument.m_Kind = ENativeArgument::DOUBLE; break;
        case ECallType::VEC2:
        case ECallType::VEC3:
        case ECallType::VEC4:
            // By reference the vector's address; by value its components.
            if (IsVectorByValue(function.m_ParameterTypes[i])) {
                argument.m_Kind = m_TypeCodes[i] == ECallType::VEC2   ? ENativeArgument::VEC2
                                  : m_TypeCodes[i] == ECallType::VEC3 ? ENativeArgument::VEC3
                                                                      : ENativeArgument::VEC4;
                argument.m_Vector = reinterpret_cast<const float*>(uintptr_t(m_Slots[i]));
            }
            break;
        default: argument.m_Kind = ENativeArgument::INTEGER; break;
        }
    }

    const void* code = reinterpret_cast<const void*>(m_Module + function.m_Address);
    SNativeResult result;
    const bool byReference = std::strstr(returnType.c_str(), "&") != nullptr;
    ENativeResult::TYPE kind = ENativeResult::INTEGER;
    if (resultCode == ECallType::FLOAT)
        kind = ENativeResult::FLOAT;
    else if (resultCode == ECallType::DOUBLE)
        kind = ENativeResult::DOUBLE;
    else if (resultCode == ECallType::STRING)
        kind = byReference ? ENativeResult::INTEGER : ENativeResult::MEMORY;
    else if (resultCode >= ECallType::VEC2 && resultCode <= ECallType::VEC4)
        kind = byReference ? ENativeResult::INTEGER : ENativeResult::VECTOR;
    else if (resultCode == ECallType::VOID)
        kind = ENativeResult::NONE;

    alignas(ksl::string) unsigned char stringBuffer[sizeof(ksl::string)];
    if (!CallNative(code, arguments, count, kind, stringBuffer, result))
        return ksl::string("Calls by name are not available on this platform");

    switch (resultCode) {
    case ECallType::VOID: return ksl::string();
    case ECallType::CHAR: return IntegerResult(int8_t(result.m_Integer));
    case ECallType::INT:
    case ECallType::UNSIGNED_INT:
    case ECallType::ENUMERATION: return IntegerResult(int32_t(result.m_Integer));
    case ECallType::INT64: {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(result.m_Integer));
        return ksl::string(buffer);
    }
    case ECallType::FLOAT: return FormatNumberText(result.m_Float);
    case ECallType::DOUBLE: return FormatNumberText(result.m_Double);
    case ECallType::BOOL: return ksl::string(uint8_t(result.m_Integer) != 0 ? "true" : "false");
    case ECallType::STRING: {
        ksl::string text("\"");
        if (byReference) {
            if (const ksl::string* value = reinterpret_cast<const ksl::string*>(uintptr_t(result.m_Integer)))
                text += *value;
        }
        else {
            ksl::string* value = reinterpret_cast<ksl::string*>(stringBuffer);
            text += *value;
            value->~string_base();
        }
        text += "\"";
        return text;
    }
    default: {
        const int32_t size = resultCode - ECallType::VEC2 + 2;
        if (byReference) {
            const float* value = reinterpret_cast<const float*>(uintptr_t(result.m_Integer));
            return value != nullptr ? FormatVectorText(value, size) : ksl::string("NULL");
        }
        return FormatVectorText(result.m_Vector, size);
    }
    }
}
