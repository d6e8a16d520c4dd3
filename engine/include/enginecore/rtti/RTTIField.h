#pragma once
// CRTTIField: the description of one reflected field of a class.
//
// A class's field-registration function creates one field object per field,
// gives it a name and a descriptor string with Initialize and hands it to
// CRTTI::AddField, which owns it from then on. The descriptor string is a
// list of items "k:value;" (key letter, colon, value up to the next ';'):
//   f  field flags (words EDIT, EXPOSE, DONT_SERIALIZE, SAVEGAME, REPLICATE,
//      GATHER; a word counts wherever it occurs in the value)
//   e  editor control and options (FRTTIEditFlags words)
//   c  category, d description, n previous name
//   a  additional data (prepended, '|'-separated), p a named packet of it
// Typed fields add m/x/s (limits and step) and r (precision).
//
// Every field moves its value between an object and three forms: text,
// the binary file form and the replication buffer form. Fields are shared,
// read-only descriptions once registration is over; only the expanded and
// preset marks change afterwards (on the main thread).
#include "enginecore/Export.h"
#include "enginecore/rtti/RTTITypes.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

class CRTTI;
class CRTTIObject;
class IPtrResolver;
class CCompressionInfo;

namespace fs {
class ifile;
}

class ENGINE_API CRTTIField {
public:
    CRTTIField();
    CRTTIField(const CRTTIField& other);
    CRTTIField& operator=(const CRTTIField& other);

    /// One descriptor item; the base knows a, c, d, e, f, n, p (either case)
    /// and ignores other keys. Always true in the base.
    virtual bool ParseInitToken(char key, const char* value);
    virtual ~CRTTIField();
    /// Replaces the additional data (empty for a null or empty text).
    virtual void SetAdditionalData(const char* text);

    virtual ksl::string ToString(const CRTTIObject* object) const = 0;
    virtual void FromString(CRTTIObject* object, const char* text) const = 0;
    /// True when parsing the text gives exactly the object's value.
    virtual bool CompareStringA(const CRTTIObject* object, const char* text) const = 0;
    /// Writes the binary value. False when the file refused the bytes.
    virtual bool Save(const CRTTIObject* object, fs::ifile& file) const = 0;
    /// Reads the binary value and sets it. False (logged in "RTTI", value
    /// left as it was) when the file ends inside the value.
    virtual bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const = 0;
    /// Offset and size of the value inside the object, for fields stored at
    /// a fixed place; false otherwise.
    virtual bool GetDataRange(uint32_t& offset, uint32_t& size) const;
    /// Bytes written to a replication buffer; 0 (nothing written) when the
    /// capacity is too small or the field has no buffer form.
    virtual int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const = 0;
    /// Bytes consumed from a replication buffer of `size` readable bytes;
    /// 0 (nothing set) when the buffer cannot hold the value.
    virtual int FromBuffer(CRTTIObject* object, const void* buffer, int size) const = 0;
    virtual int GetBufferDataSize(const CRTTIObject* object) const = 0;
    /// Copies the value through its text form. False for a null object.
    virtual bool Copy(CRTTIObject* destination, const CRTTIObject* source) const;
    /// Swaps the two values through their text forms. False for a null object.
    virtual bool Exchange(CRTTIObject* a, CRTTIObject* b) const;
    virtual bool IsPrivateObject() const;
    /// The replication compression setting, null when there is none.
    virtual const CCompressionInfo* GetCompressionInfo() const;
    /// The setting's kind (ECompressedFieldType), 0 without a setting.
    virtual int GetCompressedFieldType() const;
    /// The text the value would become once clamped; the text unchanged for
    /// fields without limits.
    virtual ksl::string ClampString(const char* text) const;

    /// Stores the flag, the name and parses the descriptor. False at the first
    /// malformed item (no ':' right after the key, or no closing ';'); what
    /// was parsed before stays.
    bool Initialize(const char* name, const char* descriptor, uint8_t flag);
    /// Replaces the name only; the flag is not used.
    void AssignName(const char* name, uint8_t flag);

    /// Byte equality with the name; a null argument equals an empty name.
    bool CmpName(const char* name) const;

    void AddAdditionalData(const char* text);
    /// The additional data becomes text + "|" + the previous data.
    void AddAdditionalDataString(const char* text);
    /// Looks the packet name up ignoring case; an unknown name changes nothing.
    void UnpackAdditionalDataPacket(const char* name);
    /// Empties `classes`, then appends the script class of every non-empty
    /// '|'-separated name of the additional data that the registry knows.
    void GetClassListFromAdditionalData(ksl::vector<const CRTTI*>& classes) const;

    /// Skips white space (' ', '\t', '\r', '\n'); false at the end of the text.
    static bool EatWhiteChars(const char*& cursor);

    const char* GetName() const { return m_Name.c_str(); }
    ERTTIType::TYPE GetType() const { return m_Type; }
    uint32_t GetFlags() const { return m_Flags; }
    uint32_t GetEditFlags() const { return m_EditFlags; }
    const char* GetCategory() const { return m_Category.c_str(); }
    const char* GetDescription() const { return m_Description.c_str(); }
    void SetDescription(const char* text) { m_Description = text; }
    const char* GetPreviousName() const { return m_PreviousName.c_str(); }
    const char* GetAdditionalData() const { return m_AdditionalData.c_str(); }
    uint8_t GetInitializeFlag() const { return m_InitFlag; }
    /// The description when SHOW_DESCRIPTION is set, otherwise the name.
    const char* GetEditorName() const;

    bool IsExpanded() const { return (m_Flags & FRTTIFieldFlags::EXPANDED) != 0; }
    /// Editor state lives in the shared description, hence const.
    void SetExpanded(bool on) const;
    bool IsPresetFlagSet() const { return (m_Flags & FRTTIFieldFlags::PRESET_MARK) != 0; }
    void SetPresetFlag(bool on) const;

    /// The four descriptor writers of the class dump; each gives "" when it
    /// has nothing to write.
    ksl::string GetFlagsDescriptor() const;
    ksl::string GetEditFlagsDescriptor() const;
    ksl::string GetAdditionalDataDescriptor() const;
    /// Limits ("m:", "x:", "s:") and precision ("r:") items; typed fields
    /// supply it.
    virtual ksl::string GetNumericSettingsDescriptor() const;

protected:
    /// Builds the edit-flag word of an "e:" value and merges it (a value
    /// without a control-kind word keeps the control chosen before).
    void ParseEditFlags(const char* value);
    void ParseFieldFlags(const char* value);

    uint8_t m_InitFlag = 0;
    ksl::string m_Name;
    ERTTIType::TYPE m_Type = ERTTIType::UNKNOWN;
    mutable uint32_t m_Flags = FRTTIFieldFlags::SERIALIZE;
    uint32_t m_EditFlags = 0;
    ksl::string m_Category;
    ksl::string m_Description;
    ksl::string m_AdditionalData;
    ksl::string m_PreviousName;
};

/// Runs the item grammar shared by field descriptors and class info
/// strings: calls `item(key, value)` for every well-formed item; false at the
/// first malformed one.
ENGINE_API bool RTTIParseItems(const char* text, bool (*item)(void* context, char key, const char* value),
                               void* context);
