#pragma once
// The class catalogue read from the game library's debug information: every
// class with its direct bases, data members, static members and functions,
// looked up by exact name. The console uses it to read and change members
// and to complete names. Failures answer as empty results; nothing is logged.
#include "enginecore/Export.h"
#include "enginecore/gamescript/symbols/SymbolSource.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>
#include <memory>

struct SSymbolField {
    ksl::string m_Name;
    ksl::string m_Type;
    int32_t m_Offset = 0;
};

struct SSymbolStaticField {
    ksl::string m_Name;
    ksl::string m_Type;
    uint32_t m_Address = 0; ///< relative to the module, 0 when unknown
};

struct ENGINE_API SSymbolFunction {
    uint32_t m_Address = 0; ///< relative to the module, 0 without own code
    ksl::string m_Name;
    ksl::string m_ReturnType;
    ksl::vector<ksl::string> m_ParameterTypes{EMem::ENGINE};
    bool m_Static = false;
    bool m_Virtual = false;

    /// "int Add(int, float)".
    ksl::string GetSignature() const;
};

class ENGINE_API CSymbolClass {
public:
    explicit CSymbolClass(const char* name);
    ~CSymbolClass();
    CSymbolClass(const CSymbolClass&) = delete;
    CSymbolClass& operator=(const CSymbolClass&) = delete;

    /// Reads the members once; a class the source cannot find stays unread.
    void ReadMembers(ISymbolSource& source);
    /// The data member of that name here or depth-first in the bases;
    /// `owner` gets the declaring class's name.
    const SSymbolField* FindField(ISymbolSource& source, const char* name, ksl::string& owner);
    const SSymbolStaticField* FindStaticField(ISymbolSource& source, const char* name, ksl::string& owner);
    /// The function of that name and parameter count: the nearest
    /// non-virtual one, or the most derived of a virtual one.
    const SSymbolFunction* FindFunction(ISymbolSource& source, const char* name, int32_t parameters,
                                        ksl::string& owner);
    void ListFields(ISymbolSource& source, ksl::vector<const ksl::string*>& names);
    void ListFunctions(ISymbolSource& source, ksl::vector<const SSymbolFunction*>& functions);
    /// Appends the names starting with `prefix` (case-insensitive).
    void Complete(ISymbolSource& source, ksl::vector<ksl::string>& list, const char* prefix, bool functions, bool data);

    const ksl::string& GetName() const { return m_Name; }
    const ksl::vector<CSymbolClass*>& GetBases() const { return m_Bases; }
    const ksl::vector<int32_t>& GetBaseOffsets() const { return m_BaseOffsets; }

private:
    friend class CSymbolDatabase;

    bool m_MembersRead = false;
    ksl::string m_Name;
    ksl::vector<ksl::string> m_BaseNames{EMem::ENGINE};
    ksl::vector<int32_t> m_BaseOffsets{EMem::ENGINE};
    ksl::vector<CSymbolClass*> m_Bases{EMem::ENGINE};
    ksl::vector<SSymbolField*> m_Fields{EMem::ENGINE};
    ksl::vector<SSymbolStaticField*> m_StaticFields{EMem::ENGINE};
    ksl::vector<SSymbolFunction*> m_Functions{EMem::ENGINE};
};

class ENGINE_API CSymbolDatabase {
public:
    /// Reads through `source` (none: the database is never usable).
    explicit CSymbolDatabase(std::unique_ptr<ISymbolSource> source);
    ~CSymbolDatabase();
    CSymbolDatabase(const CSymbolDatabase&) = delete;
    CSymbolDatabase& operator=(const CSymbolDatabase&) = delete;

    void SetModules(uintptr_t gameModule, uintptr_t engineModule);
    /// Loads the debug information and builds the catalogue once; false
    /// while either fails (tried again at the next call).
    bool Initialize();
    /// Forgets the catalogue (the loaded information stays).
    void Clear();
    /// The class of exactly that name, remembered as the current class.
    CSymbolClass* FindClass(const char* name);
    /// Offset of the base named `base` inside `record`; 0 when not a base.
    int32_t GetBaseOffset(CSymbolClass* record, const char* base);
    /// Completion candidates among the functions and (when asked) the data
    /// members of the class.
    void CompleteMember(const char* className, ksl::vector<ksl::string>& list, const char* prefix, bool data);

    // Member access and calls by name. The object address points at the
    // class `pointerBase` inside `className` (empty: at the class itself).

    /// The member's value as text, or an error text.
    ksl::string GetMember(void* object, const char* className, const char* member, const char* pointerBase);
    /// Assigns the member from text; silent, an invalid text changes nothing.
    void SetMember(void* object, const char* className, const char* member, const char* value, const char* pointerBase);
    /// Chooses the function and converts the arguments; an error text, or
    /// the empty text when the call is ready.
    ksl::string PrepareCall(const char* className, const char* function, const ksl::vector<ksl::string>& arguments);
    /// Calls the prepared function on the object; the result or an error text.
    ksl::string CallFunction(void* object, const char* className, const char* pointerBase);
    static int32_t GetCallType(const char* typeText);

    static constexpr int32_t kMaxArguments = 16;

    uint32_t GetClassCount() const { return m_Classes.size(); }
    CSymbolClass* GetClass(uint32_t index) const { return m_Classes[index]; }
    ISymbolSource* GetSource() const { return m_Source.get(); }
    uintptr_t GetModule() const { return m_Module; }

private:
    bool BuildCatalogue();
    /// The class for an access; a different class forgets the current one
    /// (and, for calls, the called function).
    CSymbolClass* LookUp(const char* className, bool forCall);
    void* MemberAddress(void* object, CSymbolClass* record, const char* member, const char* pointerBase,
                        ksl::string& type);
    void ForgetCalled();
    void ResolveBases();

    ksl::vector<CSymbolClass*> m_Classes{EMem::ENGINE};
    std::unique_ptr<ISymbolSource> m_Source;
    bool m_Built = false;
    bool m_Loaded = false;
    CSymbolClass* m_Current = nullptr;
    uintptr_t m_Module = 0;
    uintptr_t m_EngineModule = 0;

    // Call state: one preparation serves calls on many objects of a class.
    ksl::string m_FunctionName;
    const SSymbolFunction* m_Prepared = nullptr;
    const SSymbolFunction* m_Called = nullptr;
    int64_t m_PointerAdjust = 0;
    int64_t m_DeclaringAdjust = 0;
    int32_t m_ArgumentCount = 0;
    int32_t m_ConvertedCount = 0;
    uint64_t m_Slots[kMaxArguments] = {};
    int32_t m_TypeCodes[kMaxArguments] = {};
    ksl::string m_Strings[kMaxArguments];
    float m_Vec2[kMaxArguments][2] = {};
    float m_Vec3[kMaxArguments][3] = {};
    float m_Vec4[kMaxArguments][4] = {};
};
