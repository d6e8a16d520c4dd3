// The conversion tools handed to an offline asset converter.
#include "enginecore/resources/ConversionTools.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "enginecore/render/LightTypes.h"
#include "enginecore/render/RendererTypes.h"
#include "enginecore/render/ShaderConstSemantics.h"
#include "enginecore/resources/ResourceDataPackBuilder.h"
#include "vfsys/Log.h"
#include "vfsys/fs/File.h"
#include "vfsys/fs/Open.h"

IConversionTools::~IConversionTools() = default;

namespace {

const char* const kCommon[] = {"!keyf(f,f)",
                               "!keyv(f,f,f,f)",
                               "!keyv4(f,f,f,f,f)",
                               "!randf(f,f,f)",
                               "!randv(f,f,f,f,f,f,f)",
                               "!randv4(f,f,f,f,f,f,f,f,f)",
                               "!rand(i,f,f)",
                               "!in(s)",
                               "!out(s)",
                               "!length(f)",
                               "!mode(s)",
                               "!fps(f)"};

const char* const kType0[] = {"!StandardDef()",
                              "!LifeTime()",
                              "!LocalPivot()",
                              "!LocalPosition()",
                              "!LocalRotation()",
                              "!LocalScale()",
                              "!WorldPivot()",
                              "!WorldPosition()",
                              "!WorldRotation()",
                              "!WorldScale()",
                              "!CameraPivot()",
                              "!CameraPosition()",
                              "!CameraRotation()",
                              "!CameraScale()",
                              "!Color()",
                              "!Material(s)",
                              "!AngleAlpha(f,f)",
                              "!DistanceAlpha(f,f)",
                              "!VisTrace()",
                              "!Orientation(s)",
                              "!TexMultiRect(i,i,i)",
                              "!TexPlayMode(s,f)",
                              "!MinScreenSize(f)",
                              "!MaxScreenSize(f)",
                              "!MinScreenSizeThreshold(f,s)",
                              "!TextFont(s)",
                              "!TextPos(s,s)",
                              "!QualityLevel(i)",
                              "!Meter()"};
const char* const kType1[] = {"!ParticleDef()",
                              "!Material(s,s)",
                              "!LifeTime()",
                              "!Size()",
                              "!Color()",
                              "!GravityMul()",
                              "!Drag()",
                              "!WindInfluence()",
                              "!Position()",
                              "!Rotation()",
                              "!AspectRatio()",
                              "!ParticleEmiter(s,s)",
                              "!Standard(s)",
                              "!Sequence(s)",
                              "!Light(s)",
                              "!Sound(s)",
                              "!SpawnDelay()",
                              "!Trail()",
                              "!Align(s)",
                              "!InitialPositionAtTexcoord1()",
                              "!ParticleRotationAtTexcoord1()",
                              "!DataAtTexcoord1(s)",
                              "!TexMultiRect(i,i,i)",
                              "!TexPlayMode(s,f)",
                              "!TexStartMode(s)",
                              "!SpawnAlignWithVelocity()",
                              "!Probability(f)",
                              "!AlignEndToOrigin()",
                              "!Ps3ColorCorrection()",
                              "!Meter()"};
const char* const kType2[] = {"!TraceDef()",
                              "!LifeTime()",
                              "!MaxNumTraces(i)",
                              "!MaxCoveredTris(i)",
                              "!Rotation()",
                              "!Size()",
                              "!Color()",
                              "!AlphaTest()",
                              "!Material(s)",
                              "!DistanceAlpha(f,f)",
                              "!TexMultiRect(i,i,i,i)",
                              "!TexPlayMode(s,f)",
                              "!QualityLevel(i)",
                              "!Meter()"};
const char* const kType3[] = {"!FlareDef()",
                              "!LifeTime()",
                              "!FlareSize()",
                              "!FlareColor()",
                              "!FlareMaterial(s)",
                              "!GlowSize()",
                              "!GlowColor()",
                              "!GlowMaterial(s)",
                              "!LensSize()",
                              "!LensColor()",
                              "!LensMaterial(s)",
                              "!AngleAlpha(f,f)",
                              "!DistanceAlpha(f,f)",
                              "!Fade(f,f)",
                              "!VisTrace()",
                              "!FlareTexMultiRect(i,i,i)",
                              "!GlowTexMultiRect(i,i,i)",
                              "!LensTexMultiRect(i,i,i)",
                              "!FlareTexPlayMode(s,f)",
                              "!GlowTexPlayMode(s,f)",
                              "!QualityLevel(i)",
                              "!Meter()"};
const char* const kType4[] = {
    "!SequenceDef()",  "!LifeTime()",   "!Position()",        "!Direction()",    "!Rotation()",          "!Scale()",
    "!Color()",        "!Repeat(i)",    "!Delay(f)",          "!Spawn()",        "!ParticleEmiter(s,s)", "!Standard(s)",
    "!Sequence(s)",    "!Light(s)",     "!Sound(s)",          "!CameraShake(s)", "!VarList(s)",          "!TimeScale()",
    "!Probability(f)", "!KeepSpawns()", "!TurnOffDistance()", "!Meter()",        "!Priority(i)"};
const char* const kType5[] = {"!FloatingTextDef()",  "!LifeTime()",         "!TextScale()",      "!Color()",
                              "!Material(s)",        "!WorldSize(f,f,f)",   "!WorldSizeKeep(s)", "!TextFont(s)",
                              "!TextPos(s,s)",       "!TextOutline()",      "!TextMultiline()",  "!TextJustify()",
                              "!TextFieldSize(f,f)", "!DistanceAlpha(f,f)", "!VisTrace()",       "!Orientation(s)",
                              "!MinScreenSize(f)",   "!MaxScreenSize(f)",   "!QualityLevel(i)",  "!Meter()"};
const char* const kType6[] = {"!SoundDef(s)", "!LifeTime()",     "!Position()", "!Type(s)",  "!Volume()", "!FadeIn(f)",
                              "!FadeOut(f)",  "!DieWithSound()", "!Loop()",     "!Range(f)", "!Meter()"};
const char* const kType7[] = {
    "!LightDef()",  "!LifeTime()", "!Position()",          "!Direction()",       "!Scale()", "!Colour()",
    "!Intensity()", "!Type(s)",    "!ProjectorTexture(s)", "!TurnOffDistance()", "!Meter()"};
const char* const kType8[] = {"!EmiterDef()",
                              "!StartVelocity()",
                              "!StartVelocityRand()",
                              "!FromEmiterVelocity()",
                              "!ParticleRate()",
                              "!NumParticles()",
                              "!ParticleDensity()",
                              "!Position()",
                              "!Direction()",
                              "!Span()",
                              "!Radius()",
                              "!GenType(s)",
                              "!GenArea(s)",
                              "!LifeTime()",
                              "!ParticleEmiter(s,s)",
                              "!Standard(s)",
                              "!Sequence(s)",
                              "!Light(s)",
                              "!Sound(s)",
                              "!Trace(s)",
                              "!CollisionAction(s)",
                              "!Space(s)",
                              "!Probability(f)",
                              "!QualityLevel(i)",
                              "!AlphaFadeIn(s,f,f)",
                              "!AlphaFadeOut(s,f,f)",
                              "!TurnOffDistance()",
                              "!Meter()"};
const char* const kType9[] = {"!BlurTrailDef()",     "!Color()", "!Duration()", "!Material(s)", "!NumSegments(i)",
                              "!UpdateFrequency(f)", "!Meter()"};
const char* const kType10[] = {"!keyf(f,f)", "!keyv(f,f,f,f)", "!randf(f,f,f)", "!CameraShakeDef()", "!LifeTime()",
                               "!mode(s)",   "!Radius()",      "!Amplitude()",  "!Frequency()"};
const char* const kType11[] = {"!keyf(f,f)",
                               "!keyv(f,f,f,f)",
                               "!keyv4(f,f,f,f,f)",
                               "!randf(f,f,f)",
                               "!randv(f,f,f,f,f,f,f)",
                               "!randv4(f,f,f,f,f,f,f,f,f)",
                               "!value(s)!mode(s)",
                               "!VarListDef()",
                               "!LifeTime()",
                               "!Radius()",
                               "!Float(s)",
                               "!Vec3(s)",
                               "!Vec4(s)",
                               "!Int(s)"};

struct SLines {
    const char* const* m_Lines;
    size_t m_Count;
};
template <size_t N>
constexpr SLines Lines(const char* const (&lines)[N])
{
    return SLines{lines, N};
}

constexpr int32_t kEffectTypes = 12;

// Built once, on first use, from any thread.
const std::string* EffectPrototypes()
{
    static const std::string* texts = [] {
        static std::string built[kEffectTypes];
        const SLines own[kEffectTypes] = {Lines(kType0), Lines(kType1), Lines(kType2),  Lines(kType3),
                                          Lines(kType4), Lines(kType5), Lines(kType6),  Lines(kType7),
                                          Lines(kType8), Lines(kType9), Lines(kType10), Lines(kType11)};
        for (int32_t t = 0; t < kEffectTypes; ++t) {
            if (t < 10)
                for (const char* line : kCommon)
                    built[t].append(line).append(" \r\n");
            for (size_t i = 0; i < own[t].m_Count; ++i)
                built[t].append(own[t].m_Lines[i]).append(" \r\n");
        }
        return built;
    }();
    return texts;
}

const char* FindMarker(const char* name)
{
    const char* upper = std::strstr(name, "_XX.");
    const char* lower = std::strstr(name, "_xx.");
    if (upper == nullptr)
        return lower;
    if (lower == nullptr)
        return upper;
    return upper < lower ? upper : lower;
}

class CConversionTools final : public IConversionTools {
public:
    ~CConversionTools() override = default;

    bool IsVarMgrMissing() override { return true; }
    CMeshFileExt* ConvertMesh(const SMeshConversionDesc&) override { return nullptr; }
    void DestroyMesh(CMeshFileExt*) override {}
    void GetMeshArrays(CMeshFileExt*, std::vector<uint8_t>&, std::vector<uint8_t>&) override {}
    void* GetMeshRecord(CMeshFileExt*, uint32_t) override { return nullptr; }
    void* GetMeshStreamRecord(CMeshFileExt*, uint32_t) override { return nullptr; }
    void SetMeshValue(CMeshFileExt*, uint32_t, uint32_t, uint32_t) override {}
    uint32_t GetMeshValue(CMeshFileExt*, uint32_t, uint32_t) override { return 0; }
    bool Initialize() override
    {
        LOG_LINE(Log::ELevel::ERRR, "ResPack",
                 "Conversion tools: the renderer, variable manager, animation mixer and material manager are not "
                 "available\n");
        return false;
    }
    void Shutdown() override {}
    bool LoadVariables(const char*) override { return false; }
    void UnloadScriptedVariables(const char*) override {}
    const char* GetVarListFileName() override { return "varlist.scr"; }
    bool CheckTinyObjects(const void*, const void*) override { return false; }
    void* CreateTinyObjects() override { return nullptr; }
    uint32_t GetTinyObjectRecordSize(uint32_t) override { return 0; }
    ksl::string_base<char>& DescribeTinyObjects(ksl::string_base<char>& out, const char*) override
    {
        out.clear();
        return out;
    }
    bool ReadHeaderAndData(const char* path, bool, std::vector<uint8_t>& header, std::vector<uint8_t>& data) override
    {
        header.clear();
        data.clear();
        std::vector<uint8_t> whole;
        if (!ReadAnimationFile(path, whole))
            return false;
        // The animation header placed on the buffer is the animation
        // runtime's; until it exists no file can be split.
        return false;
    }
    bool ReadHeaderAndDataInPlace(const char* path, std::vector<uint8_t>& whole) override
    {
        std::vector<uint8_t> buffer;
        whole.clear();
        if (!ReadAnimationFile(path, buffer))
            return false;
        return false; // no animation header without the animation runtime
    }
    uint32_t GetAnimationLists(const char*, std::vector<ksl::string_base<char>>&,
                               std::vector<ksl::string_base<char>>&) override
    {
        return 0;
    }
    void RegisterMissingScriptActions() override {}
    const char* GetLightTypeName(uint32_t type) override { return LightTypes::Name(type); }
    CResourceDataPackBuilder* CreatePackBuilder() override { return CreateDataPackBuilder(); }
    void ReleasePackBuilder(CResourceDataPackBuilder* builder) override
    {
        if (builder != nullptr)
            builder->Release();
    }
    void* GetRendererVars() override { return nullptr; }
    const SRendererTypeInfo* GetRendererTypeInfo(uint32_t type) override { return ::GetRendererTypeInfo(type); }
    const SShaderConstSemantic* GetShaderConstants() override
    {
        BuildIndex();
        return m_Table;
    }
    const SShaderConstSemantic* const* GetShaderConstantsByName() override
    {
        BuildIndex();
        return m_ByName.data();
    }
    uint32_t GetShaderConstantCount() override
    {
        BuildIndex();
        return uint32_t(m_ByName.size());
    }
    uint32_t GetMaterialIdsForFile(const char*, uint32_t*, uint32_t) override { return 0; }
    const char* GetEffectDefPrototypes(int32_t type) override
    {
        return (type >= 0 && type < kEffectTypes) ? EffectPrototypes()[type].c_str() : "";
    }
    void* GetDefaultVarSet() override
    {
        LOG_LINE(Log::ELevel::ERRR, "ResPack", "There is no default var set in manager\n");
        return nullptr;
    }
    void* FindIntVar(const char*) override { return nullptr; }
    void* FindFloatVar(const char*) override { return nullptr; }
    void* FindStringVar(const char*) override { return nullptr; }
    void* FindVec3Var(const char*) override { return nullptr; }
    void* FindVec4Var(const char*) override { return nullptr; }
    int32_t GetTechniqueID(const char*) override { return -1; }
    uint32_t GetLightTypeId(const char* name) override { return LightTypes::Find(name); }
    uint32_t GetVertexElementKind(uint32_t) override { return 0; }
    void GetSkinTagNames(uint32_t, char* buffer, uint32_t size) override
    {
        if (buffer != nullptr && size != 0)
            buffer[0] = '\0';
    }
    bool ValidatePostProcessEffect(const char*, void*) override { return false; }
    void ExpandNumberedNames(const char* name, std::vector<ksl::string_base<char>>& out) override;
    bool HasNumberedPattern(const char* name) override { return name != nullptr && FindMarker(name) != nullptr; }
    void Reserved() override {}
    void ReloadLocalMaterials(void*, void*, void*) override {}

private:
    static bool ReadAnimationFile(const char* path, std::vector<uint8_t>& buffer);
    void BuildIndex();

    std::mutex m_IndexLock;
    std::atomic<const SShaderConstSemantic*> m_TableReady{nullptr};
    const SShaderConstSemantic* m_Table = nullptr;
    std::vector<const SShaderConstSemantic*> m_ByName;
};

bool CConversionTools::ReadAnimationFile(const char* path, std::vector<uint8_t>& buffer)
{
    fs::file file;
    if (path == nullptr || !file.open(path, EFSMode::READ, FFSOpenFlags::NONE))
        return false;
    const uint64_t length = file.length();
    // Animation files are whole 16-byte records.
    if (length == fs::INVALID_SIZE || length == 0 || (length % 16) != 0 || length > 0xFFFFFFFFu)
        return false;
    buffer.resize(length);
    if (file.read(buffer.data(), length) != length) {
        buffer.clear();
        return false;
    }
    return true;
}

void CConversionTools::BuildIndex()
{
    if (m_TableReady.load(std::memory_order_acquire) != nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_IndexLock);
    if (m_TableReady.load(std::memory_order_relaxed) != nullptr)
        return;
    m_Table = g_ShaderConstSemantics;
    m_ByName.reserve(SHADER_CONST_SEMANTIC_COUNT);
    for (uint32_t i = 0; i < SHADER_CONST_SEMANTIC_COUNT; ++i)
        m_ByName.push_back(&g_ShaderConstSemantics[i]);
    std::stable_sort(m_ByName.begin(), m_ByName.end(),
                     [](const SShaderConstSemantic* a, const SShaderConstSemantic* b) {
                         return std::strcmp(a->m_Name, b->m_Name) < 0;
                     });
    m_TableReady.store(m_Table, std::memory_order_release);
}

void CConversionTools::ExpandNumberedNames(const char* name, std::vector<ksl::string_base<char>>& out)
{
    if (name == nullptr || name[0] == '\0')
        return;
    const char* marker = FindMarker(name);
    if (marker == nullptr) {
        out.emplace_back(name);
        return;
    }
    std::string base(name);
    int count = -1;
    const size_t question = base.find('?');
    if (question != std::string::npos) {
        const char* digits = base.c_str() + question + 1;
        count =
            (std::strlen(digits) >= 2 && digits[0] >= '0' && digits[0] <= '9' && digits[1] >= '0' && digits[1] <= '9')
                ? (digits[0] - '0') * 10 + (digits[1] - '0')
                : 0;
        base.resize(question);
    }
    const size_t at = size_t(marker - name);
    auto variant = [&](int i) {
        char number[8];
        std::snprintf(number, sizeof(number), "_%02d.", i % 100);
        std::string v = base;
        v.replace(at, 4, number);
        return v;
    };
    // Without a count the variants that exist as files, without gaps.
    for (int i = 0; i < 100 && (count < 0 || i < count); ++i) {
        const std::string v = variant(i);
        if (count < 0 && !fs::does_file_exist(v.c_str()))
            break;
        out.emplace_back(v.c_str());
    }
}

} // namespace

IConversionTools* CreateConversionTools() { return new (std::nothrow) CConversionTools(); }
