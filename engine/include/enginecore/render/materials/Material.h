#pragma once
// What the render context and the queues need of materials, and the material
// handle every drawing module holds. A material hands out the pass for a
// technique; a pass applies its shaders, states and constants when the
// context commits. An IMaterial is a small handle over a material record
// built by a materials pack; every operation treats a missing record as an
// absent material.
#include "enginecore/Export.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <atomic>
#include <cstdint>

class CRenderContext;
class CSurface;
class CTexture;
class IMaterial;
struct SMaterialRecord;

/// Pass flags the batched queues read.
namespace FMaterialPass {
enum FLAGS : uint32_t {
    BATCH = 0x01,         ///< drawn by the entity's batch draw
    INSTANCE_DATA = 0x02, ///< instanced with per-instance records written at draw time
    INSTANCED = 0x04,     ///< drawn by the entity's instanced draw
    NOT_QUEUED = 0x08,    ///< never added to a queue
    FALLBACK = 0x2000,    ///< the pass that stands in for technique 1
};
}

class ENGINE_API IMaterialPass {
public:
    virtual ~IMaterialPass() = default;
    /// The pass's shader program (null: none); passes with equal programs share shaders.
    virtual const void* GetProgram() const = 0;
    /// Sends the groups the context's dirty word names that this pass owns
    /// (shaders, state set, textures and samplers, constants).
    virtual void CommitState(CRenderContext& context) = 0;
    /// FMaterialPass bits.
    virtual uint32_t GetFlags() const { return 0; }
};

/// The parameter template a pack shares between materials.
struct SMaterialTemplate {
    ksl::vector<uint32_t> m_RequiredAttributes; ///< vertex attribute words
    uint32_t m_Word = 0;
    uint16_t m_LoadFlags = 0;
    uint8_t m_Byte = 0;
    uint16_t m_KeyLow = 0;
    uint16_t m_KeyHigh = 0;
};

/// A template pass's parameter tables, one per shader stage.
struct SMaterialTemplatePass {
    static constexpr uint32_t STAGES = 5;
    const uint16_t* m_Tables[STAGES] = {};
    uint32_t m_Counts[STAGES] = {};
};

/// A pack's entry of a material: its name and its texture names.
struct SMaterialPackEntry {
    const char* m_Name = nullptr;
    const char* const* m_TextureNames = nullptr;
    uint32_t m_TextureNameCount = 0;
};

/// One pass of a material record.
class ENGINE_API CMaterialRecordPass : public IMaterialPass {
public:
    const void* GetProgram() const override { return m_Program; }
    void CommitState(CRenderContext& context) override;
    uint32_t GetFlags() const override { return m_Flags; }

    const void* m_PackData = nullptr;
    const SMaterialTemplatePass* m_TemplateData = nullptr;
    SMaterialRecord* m_Owner = nullptr;
    uint32_t m_Flags = 0;
    const void* m_Program = nullptr;
    /// Applies the pass's state (the material system's; null sends nothing).
    void (*m_Commit)(const CMaterialRecordPass& pass, CRenderContext& context) = nullptr;
};

struct SMaterialTexture {
    CTexture* m_Texture = nullptr;
    uint32_t m_Binding = 0;
};

/// A material as a pack built it.
struct SMaterialRecord {
    static constexpr uint32_t MAX_PASSES = 4;
    static constexpr uint32_t MAX_TEXTURES = 16;
    const SMaterialPackEntry* m_Entry = nullptr;
    const SMaterialTemplate* m_Template = nullptr;
    void* m_Pack = nullptr;
    uint32_t m_EntryWord = 0;
    uint32_t m_Key = 0;
    std::atomic<int32_t> m_RefCount{1};
    uint8_t m_Techniques[MAX_PASSES] = {};
    uint8_t m_PassCount = 0;
    uint8_t m_TextureCount = 0;
    uint8_t m_Fallback = 255;
    uint16_t m_SortId = 0;
    ksl::string m_OwnName; ///< set for cloned materials
    CMaterialRecordPass m_Passes[MAX_PASSES];
    SMaterialTexture m_Textures[MAX_TEXTURES];
};

/// A reflection of a material the caller owns.
class ENGINE_API IMaterialReflection {
public:
    virtual ~IMaterialReflection() = default;
};

class ENGINE_API MtlRefl : public IMaterialReflection {
public:
    explicit MtlRefl(SMaterialRecord* record) : m_Record(record) {}
    SMaterialRecord* m_Record;
};

class ENGINE_API IMaterial {
public:
    static constexpr uint8_t NO_FALLBACK = 255;
    static constexpr uint32_t NO_TECHNIQUE = 255;

    IMaterial() = default;
    explicit IMaterial(SMaterialRecord* record) : m_Record(record) {}
    virtual ~IMaterial() = default;

    virtual const char* GetName();                                      // 0
    virtual uint32_t* GetTemplateKey(uint32_t* out);                    // 1
    virtual uint16_t GetTemplateKeyHigh();                              // 2
    virtual uint16_t GetTemplateKeyLow();                               // 3
    virtual uint32_t GetTemplateWord();                                 // 4
    virtual const ksl::vector<uint32_t>& GetRequiredAttributes();       // 5
    virtual uint16_t GetLoadFlags();                                    // 6
    virtual uint8_t GetTemplateByte();                                  // 7
    virtual IMaterialReflection* CreateReflection();                    // 8
    virtual bool HasOwnName();                                          // 9
    virtual bool SetTexture(uint32_t index, CTexture* texture);         // 10
    virtual bool ChangeTextureByName(uint32_t index, const char* name); // 11
    virtual uint32_t GetTextureCount();                                 // 12
    virtual const char* GetTextureName(uint32_t index);                 // 13
    virtual uint32_t GetKey();                                          // 14
    virtual void AddRef();                                              // 15
    /// True for the call that brings the count to 0.
    virtual bool Release();        // 16
    virtual int32_t GetRefCount(); // 17
    /// The first pass of that technique; for technique 1 without one the
    /// fallback pass; null when none or the technique is outside 0-63.
    virtual IMaterialPass* GetPass(uint32_t technique); // 18
    virtual uint32_t GetEntryWord();                    // 19
    virtual bool UsesParameter(uint32_t id);            // 20

    // The pass list in order, as queues walk it.
    virtual uint32_t GetPassCount();
    virtual uint8_t GetPassTechnique(uint32_t index);
    virtual IMaterialPass* GetPassAt(uint32_t index);
    virtual uint8_t GetFallbackPassIndex();
    /// The 14-bit sort id queues pack into their keys.
    virtual uint16_t GetSortId();

    SMaterialRecord* m_Record = nullptr;
};

/// The handle of the null renderer: a name, load flags, key and count, no record.
class ENGINE_API INullMaterial : public IMaterial {
public:
    INullMaterial(const char* name, uint32_t loadFlags, uint32_t key);
    const char* GetName() override { return m_Name.c_str(); }
    uint32_t* GetTemplateKey(uint32_t* out) override;
    uint16_t GetTemplateKeyHigh() override { return 0; }
    uint16_t GetTemplateKeyLow() override { return 0; }
    uint32_t GetTemplateWord() override { return 0; }
    const ksl::vector<uint32_t>& GetRequiredAttributes() override { return m_Required; }
    uint16_t GetLoadFlags() override { return uint16_t(m_LoadFlags); }
    uint8_t GetTemplateByte() override { return 0; }
    IMaterialReflection* CreateReflection() override { return nullptr; }
    bool HasOwnName() override { return true; }
    uint32_t GetKey() override { return m_Key; }
    void AddRef() override { m_RefCount.fetch_add(1); }
    bool Release() override { return m_RefCount.fetch_sub(1) == 1; }
    int32_t GetRefCount() override { return m_RefCount.load(); }
    uint32_t GetEntryWord() override { return 0; }
    virtual bool GetExtraFlag() { return false; } // 21

private:
    ksl::vector<uint32_t> m_Required;
    ksl::string m_Name;
    uint32_t m_LoadFlags;
    uint32_t m_Key;
    std::atomic<int32_t> m_RefCount{1};
};

/// Lists the vertex attributes `material` requires that `surface` lacks
/// ("attribute missing: ..." lines and one "required by ..." line); empty
/// when all are there or under the null renderer.
ENGINE_API ksl::string& CheckVertexAttributes(ksl::string& result, IMaterial* material, CSurface* surface);
