// The root of reflected objects: descriptions, neutral answers of the
// object's hooks, copying through the common class and method calls.
#include "enginecore/rtti/RTTIObject.h"

#include "enginecore/kernel/ClassWriter.h"
#include "enginecore/rtti/DynamicRTTIObject.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIManager.h"
#include "enginecore/rtti/RTTIMethod.h"
#include "enginecore/services/BaseValidator.h"

#include <cstdlib>

CRTTI* CRTTIObject::m_RTTI = nullptr;

namespace {

SRTTIFactoryHooks g_FactoryHooks;

/// Class block ids of the class writer for the two root classes.
constexpr uint32_t OBJECT_BLOCK_ID = 0x10026;
constexpr uint32_t RTTI_OBJECT_BLOCK_ID = 2;

struct SHPManManagerOwner {
    HP_ManManager m_Record;
    ~SHPManManagerOwner()
    {
        std::free(m_Record.m_Buffer);
        m_Record.m_Buffer = nullptr;
        m_Record.m_Count = 0;
    }
};

} // namespace

HP_ManManager& GetHPManManager()
{
    static SHPManManagerOwner owner;
    return owner.m_Record;
}

void IObject::ClassWriterSave(IClassWriter* writer, bool flag) const
{
    if (writer == nullptr)
        return;
    writer->BeginClass(OBJECT_BLOCK_ID, 8, 1, flag ? 5 : 1, 1);
}

IObject::~IObject() = default;

void CRTTIObject::ClassWriterSave(IClassWriter* writer, bool flag) const
{
    if (writer == nullptr)
        return;
    ClassWriterClassGuard outer = writer->BeginClass(RTTI_OBJECT_BLOCK_ID, 8, 0, flag ? 7 : 3, 1);
    writer->BeginClass(OBJECT_BLOCK_ID, 8, 1, 5, 1);
}

const CRTTI* CRTTIObject::GetRTTI() const { return m_RTTI; }
const CRTTI* CRTTIObject::GetEngineRTTI() const { return m_RTTI; }
CRTTIObject* CRTTIObject::GetEngineRTTIObject() { return this; }
const CRTTIObject* CRTTIObject::GetEngineRTTIObject() const { return this; }
CRTTIObject* CRTTIObject::GetScriptRTTIObject() { return this; }
const CRTTIObject* CRTTIObject::GetScriptRTTIObject() const { return this; }

bool CRTTIObject::IsRTTIObjectNameReadOnly() const { return false; }
void CRTTIObject::SetRTTIObjectName(const char*) {}
const char* CRTTIObject::GetRTTIObjectName() const { return ""; }
void CRTTIObject::SetFieldExpanded(const CRTTIField*, bool) {}
bool CRTTIObject::IsFieldExpanded(const CRTTIField*) const { return true; }
void CRTTIObject::GetVisibleFields(ksl::list<const CRTTIField*>&) const {}

void CRTTIObject::CallVoidMethod(const char* name, ...)
{
    const CRTTI* cls = GetRTTI();
    const CRTTIMethod* method = cls != nullptr && name != nullptr ? cls->FindMethod(name) : nullptr;
    // Through the method's own call: a method that takes arguments ignores it
    // instead of running with missing ones.
    if (method != nullptr)
        method->CallVoid(this);
}

ksl::string CRTTIObject::ExecuteEditorCommand(const char* command, const char* arguments)
{
    ksl::string out(command);
    out += "(";
    out += arguments != nullptr ? arguments : "";
    out += "): Unknown command!\n";
    return out;
}

bool CRTTIObject::ShouldSaveField(const CRTTIField*) const { return true; }

bool CRTTIObject::CopyFields(const CRTTIObject* source, bool withPointers)
{
    CRTTIManager* manager = GetRTTIManager();
    const CRTTI* common =
        source != nullptr && manager != nullptr ? manager->GetObjectsBaseClass(this, source) : nullptr;
    if (common == nullptr)
        return false;
    for (const CRTTI* cls = common; cls != nullptr; cls = cls->GetBaseClass(common))
        cls->CopyFields(this, source, withPointers);
    return true;
}

bool CRTTIObject::CopyPointerFields(const CRTTIObject* source)
{
    CRTTIManager* manager = GetRTTIManager();
    const CRTTI* common =
        source != nullptr && manager != nullptr ? manager->GetObjectsBaseClass(this, source) : nullptr;
    if (common == nullptr)
        return false;
    for (const CRTTI* cls = common; cls != nullptr; cls = cls->GetBaseClass(common))
        cls->CopyPointerFields(this, source);
    return true;
}

bool CRTTIObject::ExchangePointerFields(CRTTIObject* other)
{
    CRTTIManager* manager = GetRTTIManager();
    const CRTTI* common = other != nullptr && manager != nullptr ? manager->GetObjectsBaseClass(this, other) : nullptr;
    if (common == nullptr)
        return false;
    bool result = true;
    for (const CRTTI* cls = common; cls != nullptr; cls = cls->GetBaseClass())
        result = cls->ExchangePointerFields(this, other) && result;
    return result;
}

IGSObject* CRTTIObject::FindObjectByID(int32_t) const { return nullptr; }
IGSObject* CRTTIObject::FindObjectByNetPointer(const SRttiNetPointer&) const { return nullptr; }
SRttiNetPointer CRTTIObject::GetNetPointer() const { return SRttiNetPointer(); }

void CRTTIObject::CalcMemoryUsage(SRTTIMemoryUsage& usage) const { usage.m_Size = sizeof(CRTTIObject); }
void CRTTIObject::CallOnUpdateEditorAttributes() {}

bool CRTTIObject::GetValidFieldValuesEditor(const CRTTIField* field, ksl::vector<ksl::string>& values,
                                            ksl::vector<ksl::string>& descriptions) const
{
    const IDynamicRTTIObject* store = GetDynamicRTTIObject();
    return store != nullptr && store->GetValidFieldValuesEditor(field, values, descriptions);
}

int CRTTIObject::GetStatusEditor() const { return 0; }

bool CRTTIObject::IsFieldChanged(const CRTTIField* field) const
{
    const IDynamicRTTIObject* store = GetDynamicRTTIObject();
    return store == nullptr || store->IsFieldChanged(field);
}

void CRTTIObject::SetFieldChangedFlag(const CRTTIField* field, bool changed)
{
    if (IDynamicRTTIObject* store = GetDynamicRTTIObject())
        store->SetFieldChangedFlag(field, changed);
}

bool CRTTIObject::OnFieldChanged2(const CRTTIField* field) { return OnFieldChanged(field); }
bool CRTTIObject::OnFieldChanged(const CRTTIField*) { return false; }
bool CRTTIObject::OnFailedToLoadField(const char*, fs::ifile&, int, uint32_t) { return false; }
IDynamicRTTIObject* CRTTIObject::GetDynamicRTTIObject() { return nullptr; }
const IDynamicRTTIObject* CRTTIObject::GetDynamicRTTIObject() const { return nullptr; }
void CRTTIObject::Validate(IBaseValidator&) {}

bool CRTTIObject::FromClass(const CRTTI* cls) const
{
    const CRTTI* own = GetRTTI();
    return own != nullptr && own->FromClass(cls);
}

bool CRTTIObject::FromClass(const char* name) const
{
    const CRTTI* own = GetRTTI();
    return own != nullptr && own->FromClass(name);
}

bool CRTTIObject::FromClass(int32_t classId) const
{
    const CRTTI* own = GetRTTI();
    return own != nullptr && own->FromClass(classId);
}

void CRTTIObject::RegisterRTTI(CRTTI& cls) { cls.SetValidatorRegistration(&CRTTIObject::RegisterValidator); }

void CRTTIObject::RegisterValidator(IBaseValidator& validator)
{
    validator.RegisterIssue(ksl::string("Null object in container field"), EValidationSeverity::ERROR_, nullptr);
}

void CRTTIObject::SetFactoryHooks(const SRTTIFactoryHooks& hooks) { g_FactoryHooks = hooks; }
const SRTTIFactoryHooks& CRTTIObject::GetFactoryHooks() { return g_FactoryHooks; }
