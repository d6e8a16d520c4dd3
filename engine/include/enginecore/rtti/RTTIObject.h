#pragma once
// IObject and CRTTIObject: the root interface and the base of every
// reflected object. The object itself holds no data; its class description
// (GetRTTI) and the field objects listed there drive every generic
// operation: typed access to fields by name, the editor setters that report
// changes, copying between objects of a common class, the walks over the
// objects that pointer fields refer to, and the self-describing field record
// of SaveFields/LoadFields with object hierarchies on top of it.
//
// Field walks visit the object's class first, then each parent by the
// parent rule (CRTTI::GetBaseClass(start)), each class's own fields in list
// order. Objects are used by the thread that owns them.
#include "enginecore/Export.h"

#include "ksl/list.h"
#include "ksl/set.h"
#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

struct vec2;
struct vec3;
struct vec4;
struct mtx34;
struct mtx44;
struct quat;

class CRTTI;
class CRTTIField;
class IClassWriter;
class IDynamicRTTIObject;
class IPtrResolver;
class IBaseValidator;
class IGSObject;
class CGSObject;

namespace fs {
class ifile;
}

/// The network reference of a replicated object; {-1, 255} names none.
struct SRttiNetPointer {
    int64_t m_Id = -1;
    uint8_t m_Index = 255;
};

/// What CalcMemoryUsage fills.
struct SRTTIMemoryUsage {
    uint64_t m_Size = 0;
};

/// What the object factory gives reflected objects (installed by the
/// factory; without it private objects are never destroyed and look-ups
/// through the factory find nothing).
struct SRTTIFactoryHooks {
    /// Destroys a game object the way the factory does.
    void (*m_DestroyObject)(IGSObject* object) = nullptr;
    /// The object with that id, or null.
    IGSObject* (*m_FindObjectByID)(int32_t id, void* context) = nullptr;
};

/// The process-wide record that one exported function hands out; nothing in
/// the engine fills or reads it. The buffer is freed at exit.
struct HP_ManManager {
    void* m_Buffer = nullptr;
    uint32_t m_Count = 0;
};
ENGINE_API HP_ManManager& GetHPManManager();

/// A pointer field may hold this value as a marker: not an object.
inline bool IsRTTIMarkerPointer(const void* p) { return reinterpret_cast<uintptr_t>(p) == 1; }

class ENGINE_API IObject {
public:
    /// Describes the object to a class writer (one empty class block).
    virtual void ClassWriterSave(IClassWriter* writer, bool flag) const;
    virtual ~IObject();
};

class ENGINE_API CRTTIObject : public IObject {
public:
    void ClassWriterSave(IClassWriter* writer, bool flag) const override;

    /// The object's class description and that of its engine-side object;
    /// both are the root description in the base (null until it is
    /// registered, RTTIRegistration.h).
    virtual const CRTTI* GetRTTI() const;
    virtual const CRTTI* GetEngineRTTI() const;
    /// The objects that natively stored fields of the engine side and of the
    /// script side live in; the object itself in the base.
    virtual CRTTIObject* GetEngineRTTIObject();
    virtual const CRTTIObject* GetEngineRTTIObject() const;
    virtual CRTTIObject* GetScriptRTTIObject();
    virtual const CRTTIObject* GetScriptRTTIObject() const;

    // ---- objects referred to by pointer fields ----------------------------------------

    /// Appends the private game objects of pointer fields (17, 18, 22), in
    /// field and container order; the list is not cleared. `recursive` walks
    /// each listed object too (each object's walk runs once per call, so a
    /// cycle ends); `savedOnly` skips fields ShouldSaveField refuses.
    virtual void GetPrivateObjects(ksl::list<IGSObject*>& objects, bool recursive, bool savedOnly);
    /// Destroys the private objects of pointer fields through the factory
    /// and clears those pointers (and marker values).
    virtual void DestroyPrivateObjects();
    virtual IGSObject* GetSubstParentForPrivateObjects();
    /// Appends the game objects of every engine-side object that the set
    /// form collects, in set order.
    virtual void GetAllObjects(ksl::vector<IGSObject*>& objects, bool recursive);
    /// Inserts every object that pointer, raw-pointer and embedded fields
    /// refer to (engine-side partners for game objects); `recursive` walks
    /// each newly inserted object and every embedded object.
    virtual void GetAllObjects(ksl::set<CRTTIObject*>& objects, bool recursive);

    virtual bool IsRTTIObjectNameReadOnly() const;
    virtual void SetRTTIObjectName(const char* name);
    virtual const char* GetRTTIObjectName() const;
    virtual void SetFieldExpanded(const CRTTIField* field, bool expanded);
    virtual bool IsFieldExpanded(const CRTTIField* field) const;
    virtual void GetVisibleFields(ksl::list<const CRTTIField*>& fields) const;

    /// Calls the named method of the class chain through its CallVoid;
    /// further arguments are ignored, an unknown name does nothing.
    virtual void CallVoidMethod(const char* name, ...);

    // ---- field record -------------------------------------------------------------

    /// Reads one field record. Entries are matched by name (or previous
    /// name); an entry that no field accepts goes to OnFailedToLoadField,
    /// else it is skipped with a WARN. False when the record is cut short.
    virtual bool LoadFields(fs::ifile& file, IPtrResolver& resolver, bool notify);
    /// Writes every field whose flags hold all bits of `mode` and that
    /// ShouldSaveField accepts, then the end byte 0xFF. False when the file
    /// refused a write or a seek.
    virtual bool SaveFields(fs::ifile& file, int mode) const;

    // ---- typed access by field name (null when no field of that name and type) ----

    const CRTTIField* GetFieldChar(const char* name, int8_t& value) const;
    const CRTTIField* GetFieldUChar(const char* name, uint8_t& value) const;
    const CRTTIField* GetFieldShort(const char* name, int16_t& value) const;
    const CRTTIField* GetFieldUShort(const char* name, uint16_t& value) const;
    const CRTTIField* GetFieldInt(const char* name, int32_t& value) const;
    const CRTTIField* GetFieldUInt(const char* name, uint32_t& value) const;
    const CRTTIField* GetFieldInt64(const char* name, int64_t& value) const;
    const CRTTIField* GetFieldUInt64(const char* name, uint64_t& value) const;
    const CRTTIField* GetFieldFloat(const char* name, float& value) const;
    const CRTTIField* GetFieldDouble(const char* name, double& value) const;
    const CRTTIField* GetFieldBool(const char* name, bool& value) const;
    const CRTTIField* GetFieldVec2(const char* name, vec2& value) const;
    const CRTTIField* GetFieldVec3(const char* name, vec3& value) const;
    const CRTTIField* GetFieldVec4(const char* name, vec4& value) const;
    const CRTTIField* GetFieldQuat(const char* name, quat& value) const;
    const CRTTIField* GetFieldMtx34(const char* name, mtx34& value) const;
    const CRTTIField* GetFieldMtx44(const char* name, mtx44& value) const;
    const CRTTIField* GetFieldEnum(const char* name, int32_t& value) const;
    const CRTTIField* GetFieldString(const char* name, ksl::string& value) const;
    const CRTTIField* GetFieldStringVector(const char* name, ksl::vector<ksl::string>& value) const;

    const CRTTIField* SetFieldChar(const char* name, int8_t value);
    const CRTTIField* SetFieldUChar(const char* name, uint8_t value);
    const CRTTIField* SetFieldShort(const char* name, int16_t value);
    const CRTTIField* SetFieldUShort(const char* name, uint16_t value);
    const CRTTIField* SetFieldInt(const char* name, int32_t value);
    const CRTTIField* SetFieldUInt(const char* name, uint32_t value);
    const CRTTIField* SetFieldInt64(const char* name, int64_t value);
    const CRTTIField* SetFieldUInt64(const char* name, uint64_t value);
    const CRTTIField* SetFieldFloat(const char* name, float value);
    const CRTTIField* SetFieldDouble(const char* name, double value);
    const CRTTIField* SetFieldBool(const char* name, bool value);
    const CRTTIField* SetFieldVec2(const char* name, const vec2& value);
    const CRTTIField* SetFieldVec3(const char* name, const vec3& value);
    const CRTTIField* SetFieldVec4(const char* name, const vec4& value);
    const CRTTIField* SetFieldQuat(const char* name, const quat& value);
    const CRTTIField* SetFieldMtx34(const char* name, const mtx34& value);
    const CRTTIField* SetFieldMtx44(const char* name, const mtx44& value);
    const CRTTIField* SetFieldEnum(const char* name, int32_t value);
    const CRTTIField* SetFieldString(const char* name, const ksl::string& value);
    const CRTTIField* SetFieldStringVector(const char* name, const ksl::vector<ksl::string>& value);

    // ---- editor access: getters forward, setters report the change ------------------

    virtual const CRTTIField* GetFieldCharEditor(const char* name, int8_t& value) const;
    virtual const CRTTIField* GetFieldUCharEditor(const char* name, uint8_t& value) const;
    virtual const CRTTIField* GetFieldShortEditor(const char* name, int16_t& value) const;
    virtual const CRTTIField* GetFieldUShortEditor(const char* name, uint16_t& value) const;
    virtual const CRTTIField* GetFieldIntEditor(const char* name, int32_t& value) const;
    virtual const CRTTIField* GetFieldEnumEditor(const char* name, int32_t& value) const;
    virtual const CRTTIField* GetFieldUIntEditor(const char* name, uint32_t& value) const;
    virtual const CRTTIField* GetFieldInt64Editor(const char* name, int64_t& value) const;
    virtual const CRTTIField* GetFieldUInt64Editor(const char* name, uint64_t& value) const;
    virtual const CRTTIField* GetFieldFloatEditor(const char* name, float& value) const;
    virtual const CRTTIField* GetFieldDoubleEditor(const char* name, double& value) const;
    virtual const CRTTIField* GetFieldBoolEditor(const char* name, bool& value) const;
    virtual const CRTTIField* GetFieldStringEditor(const char* name, ksl::string& value) const;
    virtual const CRTTIField* GetFieldVec2Editor(const char* name, vec2& value) const;
    virtual const CRTTIField* GetFieldVec3Editor(const char* name, vec3& value) const;
    virtual const CRTTIField* GetFieldVec4Editor(const char* name, vec4& value) const;
    virtual const CRTTIField* GetFieldMtx34Editor(const char* name, mtx34& value) const;
    virtual const CRTTIField* GetFieldMtx44Editor(const char* name, mtx44& value) const;
    virtual const CRTTIField* GetFieldStringVectorEditor(const char* name, ksl::vector<ksl::string>& value) const;

    virtual const CRTTIField* SetFieldCharEditor(const char* name, int8_t value);
    virtual const CRTTIField* SetFieldUCharEditor(const char* name, uint8_t value);
    virtual const CRTTIField* SetFieldShortEditor(const char* name, int16_t value);
    virtual const CRTTIField* SetFieldUShortEditor(const char* name, uint16_t value);
    virtual const CRTTIField* SetFieldIntEditor(const char* name, int32_t value);
    virtual const CRTTIField* SetFieldEnumEditor(const char* name, int32_t value);
    virtual const CRTTIField* SetFieldUIntEditor(const char* name, uint32_t value);
    virtual const CRTTIField* SetFieldInt64Editor(const char* name, int64_t value);
    virtual const CRTTIField* SetFieldUInt64Editor(const char* name, uint64_t value);
    virtual const CRTTIField* SetFieldFloatEditor(const char* name, float value);
    virtual const CRTTIField* SetFieldDoubleEditor(const char* name, double value);
    virtual const CRTTIField* SetFieldBoolEditor(const char* name, bool value);
    virtual const CRTTIField* SetFieldStringEditor(const char* name, const ksl::string& value);
    virtual const CRTTIField* SetFieldVec2Editor(const char* name, const vec2& value);
    virtual const CRTTIField* SetFieldVec3Editor(const char* name, const vec3& value);
    virtual const CRTTIField* SetFieldVec4Editor(const char* name, const vec4& value);
    virtual const CRTTIField* SetFieldMtx34Editor(const char* name, const mtx34& value);
    virtual const CRTTIField* SetFieldMtx44Editor(const char* name, const mtx44& value);
    virtual const CRTTIField* SetFieldStringVectorEditor(const char* name, const ksl::vector<ksl::string>& value);

    /// Converts the text to the field's value and asks the typed check for
    /// it; false for an unknown field, true for types without a check.
    virtual bool CanSetFieldEditor(const char* name, const char* text, ksl::string& reason);
    virtual bool CanSetFieldCharEditor(const char* name, int8_t value, ksl::string& reason);
    virtual bool CanSetFieldUCharEditor(const char* name, uint8_t value, ksl::string& reason);
    virtual bool CanSetFieldShortEditor(const char* name, int16_t value, ksl::string& reason);
    virtual bool CanSetFieldUShortEditor(const char* name, uint16_t value, ksl::string& reason);
    virtual bool CanSetFieldIntEditor(const char* name, int32_t value, ksl::string& reason);
    virtual bool CanSetFieldUIntEditor(const char* name, uint32_t value, ksl::string& reason);
    virtual bool CanSetFieldInt64Editor(const char* name, int64_t value, ksl::string& reason);
    virtual bool CanSetFieldUInt64Editor(const char* name, uint64_t value, ksl::string& reason);
    virtual bool CanSetFieldFloatEditor(const char* name, float value, ksl::string& reason);
    virtual bool CanSetFieldDoubleEditor(const char* name, double value, ksl::string& reason);
    virtual bool CanSetFieldBoolEditor(const char* name, bool value, ksl::string& reason);
    virtual bool CanSetFieldStringEditor(const char* name, const char* value, ksl::string& reason);
    virtual bool CanSetFieldVec2Editor(const char* name, const vec2& value, ksl::string& reason);
    virtual bool CanSetFieldVec3Editor(const char* name, const vec3& value, ksl::string& reason);
    virtual bool CanSetFieldVec4Editor(const char* name, const vec4& value, ksl::string& reason);
    virtual bool CanSetFieldMtx34Editor(const char* name, const mtx34& value, ksl::string& reason);
    virtual bool CanSetFieldMtx44Editor(const char* name, const mtx44& value, ksl::string& reason);
    virtual bool CanSetFieldPtrEditor(const char* name, IGSObject* value, ksl::string& reason);
    virtual bool CanSetFieldPtrContainerEditor(const char* name, const ksl::vector<IGSObject*>& value,
                                               ksl::string& reason);
    virtual bool CanSetFieldEnumEditor(const char* name, int32_t value, ksl::string& reason);
    virtual bool CanSetFieldFlagsEditor(const char* name, int32_t value, ksl::string& reason);
    virtual bool CanSetFieldStringVectorEditor(const char* name, const ksl::vector<ksl::string>& value,
                                               ksl::string& reason);

    /// "command(arguments): Unknown command!\n" here.
    virtual ksl::string ExecuteEditorCommand(const char* command, const char* arguments);

    /// Whether a field is saved (and copied by CopyFields); true here.
    virtual bool ShouldSaveField(const CRTTIField* field) const;

    // ---- copying through the common class --------------------------------------------

    /// Copies the fields of the common class of both objects and its parents.
    /// False for a null source or without a common class.
    virtual bool CopyFields(const CRTTIObject* source, bool withPointers);
    virtual bool CopyPointerFields(const CRTTIObject* source);
    /// Exchanges pointer fields of the common class and its base classes;
    /// the AND of the results.
    virtual bool ExchangePointerFields(CRTTIObject* other);

    // ---- game-object look-ups (the game-object layer overrides them) --------------

    /// The object with that id; null here (no editor level to search).
    virtual IGSObject* FindObjectByID(int32_t id) const;
    virtual IGSObject* FindObjectByNetPointer(const SRttiNetPointer& pointer) const;
    /// {-1, 255} here: no network identity.
    virtual SRttiNetPointer GetNetPointer() const;

    virtual void CalcMemoryUsage(SRTTIMemoryUsage& usage) const;
    virtual void CallOnUpdateEditorAttributes();
    /// Forwards to the dynamic value store; false without one.
    virtual bool GetValidFieldValuesEditor(const CRTTIField* field, ksl::vector<ksl::string>& values,
                                           ksl::vector<ksl::string>& descriptions) const;
    virtual int GetStatusEditor() const;
    /// Asks the dynamic value store; true without one.
    virtual bool IsFieldChanged(const CRTTIField* field) const;
    virtual void SetFieldChangedFlag(const CRTTIField* field, bool changed);
    virtual bool OnFieldChanged2(const CRTTIField* field);
    /// The hook editors call after changing a field; false here.
    virtual bool OnFieldChanged(const CRTTIField* field);
    /// Offered every stored entry that no field accepts. Answering true
    /// means the hook consumed the entry's `size` value bytes.
    virtual bool OnFailedToLoadField(const char* name, fs::ifile& file, int type, uint32_t size);
    /// The dynamic value store; none here.
    virtual IDynamicRTTIObject* GetDynamicRTTIObject();
    virtual const IDynamicRTTIObject* GetDynamicRTTIObject() const;
    virtual void Validate(IBaseValidator& validator);
    /// Appends the engine-side partners of pointer fields and reports null
    /// container elements as "Null object in container field".
    virtual void Query(IBaseValidator& validator, ksl::vector<CRTTIObject*>& objects);
    /// Writes the object and every object reachable from it (table of class
    /// names and identities, then one field record each, mode 4).
    virtual bool SaveObjectHierarchy(fs::ifile& file) const;

    /// Reads a hierarchy into new objects and relinks their raw pointers;
    /// the root or null (logged; nothing created is left behind).
    static CRTTIObject* LoadObjectHierarchy(fs::ifile& file, bool notify);

    /// The object's class or one of its ancestors (parent rule) is `cls`.
    bool FromClass(const CRTTI* cls) const;
    bool FromClass(const char* name) const;
    bool FromClass(int32_t classId) const;

    /// The root description "CRTTIObject" (engine id 2), set by the
    /// reflection layer's registration (RTTIRegistration.h).
    static const CRTTI* GetRootRTTI() { return m_RTTI; }
    static void SetRootRTTI(CRTTI* rtti) { m_RTTI = rtti; }
    /// The root class's field registration: installs RegisterValidator.
    static void RegisterRTTI(CRTTI& cls);
    static void RegisterValidator(IBaseValidator& validator);

    static void SetFactoryHooks(const SRTTIFactoryHooks& hooks);
    static const SRTTIFactoryHooks& GetFactoryHooks();

    // ---- replicated state (one segment per class of the chain) ------------------

    /// Packs the replicated fields; bytes written, -1 (logged) when the
    /// buffer is too short or a value has no packable form.
    virtual int ToBufferReplicated(void* buffer, int length) const;
    /// Unpacks what ToBufferReplicated wrote; bytes read, -1 (logged) when
    /// the buffer ends early or holds a value no field accepts.
    virtual int FromBufferReplicated(const void* buffer, int length);
    /// Bytes of the packed form; -1 when it needs more than 1024 bytes.
    virtual int GetBufferReplicatedDataSize() const;

protected:
    int ToBufferFieldVec(const ksl::vector<const CRTTIField*>& fields, void* buffer, int length) const;
    int FromBufferFieldVec(const ksl::vector<const CRTTIField*>& fields, const void* buffer, int length);
    int GetBufferFieldVecDataSize(const ksl::vector<const CRTTIField*>& fields) const;

    /// Writes the entries of one class's own fields.
    bool SaveFieldVec(const ksl::vector<CRTTIField*>& fields, fs::ifile& file, int mode) const;

    static CRTTI* m_RTTI;
};
