#pragma once
// CGameObject: the base of every engine object the world editor can show
// and edit. Its only state is the editor data, which exists exactly when
// the editor flag was set at construction; every operation forwards the
// editor's bookkeeping to it and answers a fixed value without it.
#include "enginecore/Export.h"
#include "enginecore/rtti/RTTIObject.h"

#include <cstdint>

class CEditorData;
class CRTTIField;

class ENGINE_API CGameObject : public CRTTIObject {
public:
    static constexpr int32_t CLASS_ID = 5;

    CGameObject();
    ~CGameObject() override;
    CGameObject(const CGameObject&) = delete;
    CGameObject& operator=(const CGameObject&) = delete;

    const CRTTI* GetRTTI() const override;
    const CRTTI* GetEngineRTTI() const override;
    /// True without editor data or when the class forces the field to be
    /// saved; otherwise whether the user changed it.
    bool ShouldSaveField(const CRTTIField* field) const override;
    /// Lists the field as changed (with editor data); answers false.
    bool OnFieldChanged(const CRTTIField* field) override;

    virtual void SetFieldExpanded(const CRTTIField* field, int32_t index, bool expanded);
    virtual bool IsFieldExpanded(const CRTTIField* field, int32_t index) const;
    /// True without editor data.
    bool IsFieldChanged(const CRTTIField* field) const override;
    void SetFieldChangedFlag(const CRTTIField* field, bool changed) override;
    virtual uint32_t CalcMemoryUsageBytes() const { return 16; }
    /// Reports CalcMemoryUsageBytes.
    void CalcMemoryUsage(SRTTIMemoryUsage& usage) const override;
    /// Class block 5 of 16 bytes: the root part, then a null reference where
    /// the editor data sits (editor state never goes into an image).
    void ClassWriterSave(IClassWriter* writer, bool flag) const override;

    /// Sets or clears the selection bit; answers the previous one.
    virtual bool SetSelectedEditor(bool selected);
    /// Answers the editor flag bit, then sets it.
    virtual bool SetEditorFlag(bool value);
    virtual bool GetEditorFlag() const;
    virtual void CopyEditorData(const CGameObject* other);

    CEditorData* GetEditorData() const { return m_EditorData; }

    /// The process-wide editor flag: set while the world editor runs the engine.
    static bool IsEditorMode();
    static void SetEditorMode(bool on);

    static const CRTTI* GetStaticRTTI();
    static void SetStaticRTTI(CRTTI* rtti);

private:
    CEditorData* m_EditorData = nullptr;
};
