#pragma once
// IConversionTools: the engine services an offline asset converter uses when
// it loads the engine library: pack builders, renderer vocabularies (renderer
// types, automatic shader constants, light types), effect-definition
// prototypes, numbered name patterns, and bridges to the mesh converter,
// variable manager, animation mixer and material manager. The operations'
// order is the converter's contract. A bridge whose service is not part of
// the engine yet gives that service's "absent" answer (null, 0, false or an
// empty result). Several converter threads may call at once.
#include "enginecore/Export.h"

#include <cstdint>
#include <vector>

#include "ksl/string.h"

class CResourceDataPackBuilder;
class CMeshFileExt;
struct SRendererTypeInfo;
struct SShaderConstSemantic;

/// What the converter fills to convert one mesh.
struct SMeshConversionDesc {
    void* m_SourceMesh = nullptr;
    std::vector<void*> m_SourceParts;
    uint32_t m_Flags = 0;
    uint32_t m_ConstructorValue = 0;
    uint32_t m_Value = 0;
    void* m_ConstructorPointer = nullptr;
    uint32_t m_Count = 0;
    uint64_t m_Value64 = 0;
    uint32_t m_Value2 = 0;
    std::vector<float> m_Floats;
    uint16_t m_Short[2] = {};
    uint8_t m_Byte[4] = {};
};

class ENGINE_API IConversionTools {
public:
    virtual ~IConversionTools();
    virtual bool IsVarMgrMissing() = 0;
    virtual CMeshFileExt* ConvertMesh(const SMeshConversionDesc& desc) = 0;
    virtual void DestroyMesh(CMeshFileExt* mesh) = 0;
    virtual void GetMeshArrays(CMeshFileExt* mesh, std::vector<uint8_t>& first, std::vector<uint8_t>& second) = 0;
    virtual void* GetMeshRecord(CMeshFileExt* mesh, uint32_t index) = 0;
    virtual void* GetMeshStreamRecord(CMeshFileExt* mesh, uint32_t index) = 0;
    virtual void SetMeshValue(CMeshFileExt* mesh, uint32_t row, uint32_t column, uint32_t value) = 0;
    virtual uint32_t GetMeshValue(CMeshFileExt* mesh, uint32_t row, uint32_t column) = 0;
    virtual bool Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual bool LoadVariables(const char* path) = 0;
    virtual void UnloadScriptedVariables(const char* path) = 0;
    virtual const char* GetVarListFileName() = 0;
    virtual bool CheckTinyObjects(const void* first, const void* second) = 0;
    virtual void* CreateTinyObjects() = 0;
    virtual uint32_t GetTinyObjectRecordSize(uint32_t type) = 0;
    virtual ksl::string_base<char>& DescribeTinyObjects(ksl::string_base<char>& out, const char* text) = 0;
    virtual bool ReadHeaderAndData(const char* path, bool convert, std::vector<uint8_t>& header,
                                   std::vector<uint8_t>& data) = 0;
    virtual bool ReadHeaderAndDataInPlace(const char* path, std::vector<uint8_t>& whole) = 0;
    virtual uint32_t GetAnimationLists(const char* name, std::vector<ksl::string_base<char>>& first,
                                       std::vector<ksl::string_base<char>>& second) = 0;
    virtual void RegisterMissingScriptActions() = 0;
    virtual const char* GetLightTypeName(uint32_t type) = 0;
    virtual CResourceDataPackBuilder* CreatePackBuilder() = 0;
    virtual void ReleasePackBuilder(CResourceDataPackBuilder* builder) = 0;
    virtual void* GetRendererVars() = 0;
    virtual const SRendererTypeInfo* GetRendererTypeInfo(uint32_t type) = 0;
    virtual const SShaderConstSemantic* GetShaderConstants() = 0;
    virtual const SShaderConstSemantic* const* GetShaderConstantsByName() = 0;
    virtual uint32_t GetShaderConstantCount() = 0;
    virtual uint32_t GetMaterialIdsForFile(const char* path, uint32_t* ids, uint32_t maxIds) = 0;
    virtual const char* GetEffectDefPrototypes(int32_t type) = 0;
    virtual void* GetDefaultVarSet() = 0;
    virtual void* FindIntVar(const char* name) = 0;
    virtual void* FindFloatVar(const char* name) = 0;
    virtual void* FindStringVar(const char* name) = 0;
    virtual void* FindVec3Var(const char* name) = 0;
    virtual void* FindVec4Var(const char* name) = 0;
    /// Id of a material technique; -1 while no technique list exists.
    virtual int32_t GetTechniqueID(const char* name) = 0;
    virtual uint32_t GetLightTypeId(const char* name) = 0;
    virtual uint32_t GetVertexElementKind(uint32_t formatCode) = 0;
    virtual void GetSkinTagNames(uint32_t mask, char* buffer, uint32_t size) = 0;
    virtual bool ValidatePostProcessEffect(const char* description, void* argument) = 0;
    virtual void ExpandNumberedNames(const char* name, std::vector<ksl::string_base<char>>& out) = 0;
    virtual bool HasNumberedPattern(const char* name) = 0;
    virtual void Reserved() = 0;
    virtual void ReloadLocalMaterials(void* first, void* second, void* third) = 0;
};

/// A new conversion-tools object (destroyed through its destructor), or null
/// when memory is exhausted.
extern "C" ENGINE_API IConversionTools* CreateConversionTools();
