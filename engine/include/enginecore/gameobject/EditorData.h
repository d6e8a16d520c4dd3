#pragma once
// CEditorData: what an object keeps only while the engine runs inside the
// world editor: its selection and editor flag bits, the fields the user
// changed or expanded, and chunks of its record that this build does not
// know (written back unchanged). The editor module builds on it.
#include "enginecore/Export.h"

#include "ksl/vector.h"

#include <cstdint>

class CRTTIField;
class CGameObject;

class ENGINE_API CEditorData {
public:
    enum FLAGS : uint32_t {
        SELECTED = 1u << 0,
        EDITOR_FLAG = 1u << 3,
    };

    explicit CEditorData(CGameObject* owner) : m_Owner(owner) {}
    CEditorData(const CEditorData&) = delete;
    CEditorData& operator=(const CEditorData&) = delete;

    CGameObject* GetOwner() const { return m_Owner; }
    uint32_t m_Flags = 0;

    bool IsFieldChanged(const CRTTIField* field) const;
    /// Lists the field once; a false flag removes it.
    void SetFieldChanged(const CRTTIField* field, bool changed);
    bool IsFieldExpanded(const CRTTIField* field, int32_t index) const;
    void SetFieldExpanded(const CRTTIField* field, int32_t index, bool expanded);
    /// Takes the other object's lists and flags (the owner stays).
    void CopyFrom(const CEditorData& other);

    /// A chunk kept as read, header included.
    void AddRawChunk(ksl::vector<uint8_t>&& bytes)
    {
        m_RawChunks.push_back(static_cast<ksl::vector<uint8_t>&&>(bytes));
    }
    const ksl::vector<ksl::vector<uint8_t>>& GetRawChunks() const { return m_RawChunks; }

private:
    struct SExpanded {
        const CRTTIField* m_Field;
        int32_t m_Index;
    };

    CGameObject* m_Owner;
    ksl::vector<const CRTTIField*> m_Changed;
    ksl::vector<SExpanded> m_Expanded;
    ksl::vector<ksl::vector<uint8_t>> m_RawChunks;
};
