// Class descriptions: construction, building, look-ups, editor field lists
// and copying between objects.
#include "enginecore/rtti/RTTI.h"

#include "enginecore/rtti/RTTIField.h"
#include "enginecore/rtti/RTTIManager.h"
#include "enginecore/rtti/RTTIMethod.h"
#include "enginecore/rtti/RTTIObject.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

uint64_t g_FilterFlagsTaken = 0;
CRTTI::TEditorModeQuery g_EditorModeQuery = nullptr;

const char* Text(const char* text) { return text != nullptr ? text : ""; }

bool InfoItem(void* context, char key, const char* value)
{
    if (key != 'f' && key != 'F')
        return true;
    CRTTI* cls = static_cast<CRTTI*>(context);
    const bool noReplicate = std::strstr(value, "NO_REPLICATE") != nullptr;
    if (noReplicate)
        cls->SetClassFlags(FRTTIClassFlags::NOT_REPLICATED);
    // "REPLICATE" counts only where it is not the tail of "NO_REPLICATE".
    for (const char* p = std::strstr(value, "REPLICATE"); p != nullptr; p = std::strstr(p + 1, "REPLICATE"))
        if (p - value < 3 || std::strncmp(p - 3, "NO_", 3) != 0) {
            cls->SetClassFlags(FRTTIClassFlags::REPLICATED);
            break;
        }
    return true;
}

/// Applies `test` to every class of the chain that starts at `start`; true
/// when one answers true.
template <class Test>
bool AnyInChain(const CRTTI* start, Test test)
{
    for (const CRTTI* c = start; c != nullptr; c = c->GetBaseClass(start))
        if (test(c))
            return true;
    return false;
}

bool IdMatches(const CRTTI* c, int32_t id)
{
    return c->GetClassID() == id || (c->GetNativeClass() != nullptr && c->GetNativeClass()->GetClassID() == id);
}

} // namespace

// ---- construction ---------------------------------------------------------------------

CRTTI::CFieldHider::CFieldHider()
    : m_Hidden(EMem::RTTI), m_Unhidden(EMem::RTTI), m_ToHide(EMem::RTTI), m_ToUnhide(EMem::RTTI),
      m_ToOverride(EMem::RTTI)
{
}

CRTTI::CFieldHider::~CFieldHider() = default;

CRTTI::CRTTI(const char* name, int32_t classId, TFieldRegistration fieldRegistration, const CRTTI* base,
             const CRTTI* engineClass, IScriptManager* factory, bool isInterface, bool isAbstract, int32_t objectSize,
             EMem::TYPE memCategory)
    : m_Name(ksl::strdup(name))
{
    Construct(classId, fieldRegistration, base, engineClass, factory, isInterface, isAbstract, objectSize, memCategory);
    m_FilterFlags = 0;
}

void CRTTI::Construct(int32_t classId, TFieldRegistration fieldRegistration, const CRTTI* base,
                      const CRTTI* engineClass, IScriptManager* factory, bool isInterface, bool isAbstract,
                      int32_t objectSize, EMem::TYPE memCategory)
{
    m_MemCategory = memCategory;
    m_ClassId = classId;
    m_Base = base;
    m_ClassFlags =
        (isInterface ? FRTTIClassFlags::IS_INTERFACE : 0u) | (isAbstract ? FRTTIClassFlags::IS_ABSTRACT : 0u);
    m_Factory = factory;
    m_EngineClass = engineClass;
    m_ObjectSize = objectSize;
    if (fieldRegistration != nullptr)
        fieldRegistration(*this);

    CRTTIManager* manager = GetRTTIManager();
    if (classId < ERTTIClassId::ENGINE_LIMIT)
        manager->RegisterEngineClass(this);
    else if (classId == ERTTIClassId::NO_ID)
        manager->RegisterScriptClass(this, CRTTIManager::REGISTER_LIST | CRTTIManager::REGISTER_NAME);
    else
        manager->RegisterScriptClass(this, CRTTIManager::REGISTER_LIST | CRTTIManager::REGISTER_NAME |
                                               CRTTIManager::REGISTER_ID);
    m_Registered = true;
}

CRTTI::~CRTTI()
{
    Shutdown();
    delete[] m_Description;
}

const char* CRTTI::GetClassNameA() const { return Text(m_Name); }

const char* CRTTI::GetClassDescription() const { return Text(m_Description); }

CRTTIObject* CRTTI::CreateInstance() const { return nullptr; }

IObject* CRTTI::CreateObject() const { return nullptr; }

void CRTTI::SetClassDescription(const char* text)
{
    if (text == m_Description)
        return;
    char* copy = ksl::strdup_nonempty(text);
    delete[] m_Description;
    m_Description = copy;
}

void CRTTI::SetPresetsLoaded(bool on) const
{
    if (on)
        m_ClassFlags |= FRTTIClassFlags::PRESETS_LOADED;
    else
        m_ClassFlags &= ~uint32_t(FRTTIClassFlags::PRESETS_LOADED);
}

// ---- building ------------------------------------------------------------------------------

void CRTTI::AddField(CRTTIField* field)
{
    if (field == nullptr)
        return;
    m_Fields.push_back(field);
    if (field->GetFlags() & FRTTIFieldFlags::REPLICATE)
        m_ReplicatedFields.push_back(field);
}

void CRTTI::AddMethod(const CRTTIMethod* method) { m_Methods.push_back(method); }

void CRTTI::AddInterface(const CRTTI* interfaceClass)
{
    if (interfaceClass != nullptr)
        m_Interfaces.push_back(interfaceClass);
}

void CRTTI::AddImplementation(const CRTTI* cls) { m_Implementations.push_back(cls); }

void CRTTI::HideField(const char* name)
{
    if (name != nullptr && name[0] != 0)
        m_FieldHider.m_ToHide.push_back(ksl::string(name));
}

void CRTTI::UnhideField(const char* name)
{
    if (name != nullptr && name[0] != 0)
        m_FieldHider.m_ToUnhide.push_back(ksl::string(name));
}

void CRTTI::OverrideField(const char* name)
{
    if (name != nullptr && name[0] != 0)
        m_FieldHider.m_ToOverride.push_back(ksl::string(name));
}

bool CRTTI::ParseInfoString(const char* text) { return RTTIParseItems(text, &InfoItem, this); }

void CRTTI::SetForcedToSaveField(const CRTTIField* field, bool on)
{
    if (on) {
        if (m_ForcedToSave.find(field) == ksl::vector<const CRTTIField*>::npos)
            m_ForcedToSave.push_back(field);
        return;
    }
    for (uint32_t i = 0; i < m_ForcedToSave.size();)
        if (m_ForcedToSave[i] == field)
            m_ForcedToSave.erase_unordered(i);
        else
            ++i;
}

bool CRTTI::IsSetFieldForcedToSave(const CRTTIField* field) const
{
    return m_ForcedToSave.find(field) != ksl::vector<const CRTTIField*>::npos;
}

// ---- filter flags ------------------------------------------------------------------------

uint64_t CRTTI::RegisterRttiFilterFlag()
{
    for (int bit = 0; bit < 64; ++bit) {
        const uint64_t mask = uint64_t(1) << bit;
        if ((g_FilterFlagsTaken & mask) == 0) {
            g_FilterFlagsTaken |= mask;
            return mask;
        }
    }
    return 0;
}

void CRTTI::UnregisterRttiFilterFlag(uint64_t mask) { g_FilterFlagsTaken &= ~mask; }

bool CRTTI::NameGreater(const CRTTI* a, const CRTTI* b)
{
    return std::strcmp(a->GetClassNameA(), b->GetClassNameA()) < 0;
}

void CRTTI::SetEditorModeQuery(TEditorModeQuery query) { g_EditorModeQuery = query; }

// ---- look-ups ------------------------------------------------------------------------------

const CRTTI* CRTTI::GetBaseClass(const CRTTI* start) const
{
    if (m_Base != nullptr)
        return m_Base;
    if (start != nullptr && m_ClassId >= ERTTIClassId::ENGINE_LIMIT)
        return start->m_EngineClass;
    return nullptr;
}

int32_t CRTTI::HashFieldName(const char* name)
{
    uint32_t h = 0;
    for (const char* p = Text(name); *p != 0; ++p)
        h = h * 41u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    return static_cast<int32_t>(h);
}

bool CRTTI::UseFieldIndex() const
{
    // Inside the editor fields may come and go, so the index is not trusted
    // there; without a game object the chain is searched as well.
    return m_IndexBuilt && g_EditorModeQuery != nullptr && !g_EditorModeQuery();
}

const CRTTIField* CRTTI::FindField(const char* name) const
{
    if (!UseFieldIndex())
        return FindFieldLinear(name);
    const int32_t hash = HashFieldName(name);
    const SFieldIndexEntry* first = m_FieldIndex.begin();
    const SFieldIndexEntry* last = m_FieldIndex.end();
    const SFieldIndexEntry* it =
        std::lower_bound(first, last, hash, [](const SFieldIndexEntry& e, int32_t h) { return e.m_Hash < h; });
    for (; it != last && it->m_Hash == hash; ++it)
        if (it->m_Field->CmpName(name))
            return it->m_Field;
    return nullptr;
}

const CRTTIField* CRTTI::FindFieldLinear(const char* name) const
{
    for (const CRTTI* c = this; c != nullptr; c = c->GetBaseClass(this))
        for (const CRTTIField* f : c->m_Fields)
            if (f->CmpName(name))
                return f;
    return nullptr;
}

const CRTTIField* CRTTI::FindRenamedField(const char* oldName) const
{
    for (const CRTTI* c = this; c != nullptr; c = c->GetBaseClass(this))
        for (const CRTTIField* f : c->m_Fields) {
            const char* previous = f->GetPreviousName();
            if (previous[0] != 0 && std::strcmp(previous, Text(oldName)) == 0)
                return f;
        }
    return nullptr;
}

const CRTTIMethod* CRTTI::FindMethod(const char* name) const
{
    for (const CRTTI* c = this; c != nullptr; c = c->GetBaseClass(this))
        for (const CRTTIMethod* m : c->m_Methods)
            if (std::strcmp(m->GetName(), Text(name)) == 0)
                return m;
    return nullptr;
}

bool CRTTI::IsExactClass(int32_t id) const { return IdMatches(this, id); }

bool CRTTI::IsExactClass(const char* name) const { return std::strcmp(GetClassNameA(), Text(name)) == 0; }

namespace {

// A class matches a description by identity, a name by equality, an id when
// it or its engine class has it.
bool Matches(const CRTTI* c, const CRTTI* cls) { return c == cls; }
bool Matches(const CRTTI* c, const char* name) { return c->IsExactClass(name); }
bool Matches(const CRTTI* c, int32_t id) { return IdMatches(c, id); }

template <class Key>
bool ChainMatches(const CRTTI* start, Key key)
{
    return AnyInChain(start, [key](const CRTTI* c) { return Matches(c, key); });
}

/// Some interface named by a class of the chain has a matching class on
/// its own chain.
template <class Key>
bool ImplementsMatching(const CRTTI* cls, Key key)
{
    return AnyInChain(cls, [key](const CRTTI* c) {
        for (const CRTTI* iface : c->GetInterfaces())
            if (ChainMatches(iface, key))
                return true;
        return false;
    });
}

} // namespace

bool CRTTI::FromClass(const CRTTI* cls) const { return ChainMatches(this, cls); }
bool CRTTI::FromClass(const char* name) const { return ChainMatches(this, name); }
bool CRTTI::FromClass(int32_t id) const { return ChainMatches(this, id); }

bool CRTTI::FromEngineClass(int32_t id) const
{
    for (const CRTTI* c = m_EngineClass != nullptr ? m_EngineClass : this; c != nullptr; c = c->m_Base)
        if (IdMatches(c, id))
            return true;
    return false;
}

bool CRTTI::IsImplementingInterface(const CRTTI* cls) const { return ImplementsMatching(this, cls); }
bool CRTTI::IsImplementingInterface(const char* name) const { return ImplementsMatching(this, name); }
bool CRTTI::IsImplementingInterface(int32_t id) const { return ImplementsMatching(this, id); }

bool CRTTI::FromAbstractClass() const
{
    return AnyInChain(this, [](const CRTTI* c) { return c->IsAbstract(); });
}

bool CRTTI::IsReplicated() const
{
    for (const CRTTI* c = this; c != nullptr; c = c->GetBaseClass(this)) {
        if (c->m_ClassFlags & FRTTIClassFlags::REPLICATED)
            return true;
        if (c->m_ClassFlags & FRTTIClassFlags::NOT_REPLICATED)
            return false;
    }
    return false;
}

bool CRTTI::IsFieldHidden(const CRTTIField* field) const
{
    if (field == nullptr)
        return true;
    for (const CRTTI* c = this; c != nullptr; c = c->GetBaseClass(this)) {
        const CFieldHider& hider = c->m_FieldHider;
        if (hider.m_Hidden.find(field) != ksl::vector<const CRTTIField*>::npos)
            return true;
        if (hider.m_Unhidden.find(field) != ksl::vector<const CRTTIField*>::npos)
            return false;
    }
    return false;
}

// ---- editor field lists ----------------------------------------------------------------------

namespace {

enum : uint32_t {
    STATE_OWN = 0x1,
    STATE_HIDDEN = 0x2,
    STATE_UNHIDDEN = 0x4,
};

struct SEditState {
    uint32_t m_State = 0;
    int32_t m_Order = 0;
};

/// The state of every field met on the chain; a more derived class's
/// decision comes first and wins, and within a class unhiding wins.
void BuildEditStates(const CRTTI* cls, std::unordered_map<const CRTTIField*, SEditState>& states,
                     ksl::vector<const CRTTIField*>& seen)
{
    int32_t next = 0;
    for (const CRTTI* c = cls; c != nullptr; c = c->GetBaseClass(cls)) {
        const CRTTI::CFieldHider& hider = c->GetFieldHider();
        for (const CRTTIField* f : hider.m_Unhidden)
            states.try_emplace(f, SEditState{STATE_UNHIDDEN, 0});
        for (const CRTTIField* f : hider.m_Hidden)
            states.try_emplace(f, SEditState{STATE_HIDDEN, 0});
        const ksl::vector<CRTTIField*>& fields = c->GetFields();
        // This class's numbers lie below those of every class visited before.
        next -= static_cast<int32_t>(fields.size());
        int32_t order = next;
        for (const CRTTIField* f : fields) {
            auto [it, added] = states.try_emplace(f, SEditState{STATE_OWN, order});
            if (!added) {
                it->second.m_State |= STATE_OWN;
                it->second.m_Order = order;
            }
            seen.push_back(f);
            ++order;
        }
    }
}

bool Visible(const SEditState& s) { return (s.m_State & STATE_OWN) != 0 && (s.m_State & STATE_HIDDEN) == 0; }

} // namespace

void CRTTI::GetFieldsToEdit(ksl::list<const CRTTIField*>& fields) const
{
    std::unordered_map<const CRTTIField*, SEditState> states;
    ksl::vector<const CRTTIField*> seen(EMem::RTTI);
    BuildEditStates(this, states, seen);
    struct SOrdered {
        const CRTTIField* m_Field;
        int32_t m_Order;
    };
    ksl::vector<SOrdered> visible(EMem::RTTI);
    for (const CRTTIField* f : seen) {
        const SEditState& s = states[f];
        if (Visible(s))
            visible.push_back(SOrdered{f, s.m_Order});
    }
    std::stable_sort(visible.begin(), visible.end(),
                     [](const SOrdered& a, const SOrdered& b) { return a.m_Order < b.m_Order; });
    for (const SOrdered& o : visible)
        fields.push_back(o.m_Field);
}

void CRTTI::GetFieldsToEditUnsorted(ksl::list<const CRTTIField*>& fields) const
{
    std::unordered_map<const CRTTIField*, SEditState> states;
    ksl::vector<const CRTTIField*> seen(EMem::RTTI);
    BuildEditStates(this, states, seen);
    for (const CRTTIField* f : seen)
        if (Visible(states[f]))
            fields.push_back(f);
}

// ---- copying ------------------------------------------------------------------------------

namespace {

enum class ECopyKind {
    ALL_BUT_POINTERS,
    ALL,
    POINTERS,
    EXCHANGE_POINTERS
};

/// The own fields of `cls` that the kind selects, copied (or exchanged)
/// between two objects of the class; the AND of the fields' results.
bool CopyOwnFields(const CRTTI* cls, CRTTIObject* a, CRTTIObject* b, ECopyKind kind)
{
    if (a == nullptr || b == nullptr || !a->FromClass(cls) || !b->FromClass(cls))
        return false;
    bool result = true;
    for (const CRTTIField* f : cls->GetFields()) {
        const bool pointer = IsRTTIPointerType(f->GetType());
        if (kind == ECopyKind::EXCHANGE_POINTERS) {
            if (pointer)
                result = f->Exchange(a, b) && result;
            continue;
        }
        if ((kind == ECopyKind::ALL_BUT_POINTERS && pointer) || (kind == ECopyKind::POINTERS && !pointer))
            continue;
        if (b->ShouldSaveField(f))
            result = f->Copy(a, b) && result;
    }
    return result;
}

} // namespace

bool CRTTI::CopyFields(CRTTIObject* destination, const CRTTIObject* source, bool withPointers) const
{
    // The source is only read; the shared loop takes both sides as changeable.
    return CopyOwnFields(this, destination, const_cast<CRTTIObject*>(source),
                         withPointers ? ECopyKind::ALL : ECopyKind::ALL_BUT_POINTERS);
}

bool CRTTI::CopyPointerFields(CRTTIObject* destination, const CRTTIObject* source) const
{
    return CopyOwnFields(this, destination, const_cast<CRTTIObject*>(source), ECopyKind::POINTERS);
}

bool CRTTI::ExchangePointerFields(CRTTIObject* a, CRTTIObject* b) const
{
    return CopyOwnFields(this, a, b, ECopyKind::EXCHANGE_POINTERS);
}
