// The texture manager: the name table, names and numbering, registration,
// references, destruction, start-up with the built-in textures and shut-down.
#include "TextureBackEnd.h"
#include "enginecore/render/textures/TextureManager.h"
#include "enginecore/resources/AssetManager.h"
#include "enginecore/resources/ResourceDataPack.h"

#include "imagekit/ImageKit.h"
#include "vfsys/Log.h"
#include "vfsys/fs/Open.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void LowerCase(char* s)
{
    for (; *s != '\0'; ++s)
        if (*s >= 'A' && *s <= 'Z')
            *s = char(*s - 'A' + 'a');
}

int CompareNames(const char* a, const char* b)
{
    return std::strcmp(a, b); // byte-wise as unsigned characters
}

/// With equal names: does the entry's flags agree with the key's?
bool FlagsMatch(uint32_t entry, uint32_t key)
{
    if (key == FTexture::ANY)
        return true;
    return ((entry ^ key) & FTexture::VERTEX_TEXTURE) == 0 || (entry & ~key) == 0;
}

uint32_t LevelLimit(uint32_t w, uint32_t h, uint32_t d)
{
    uint32_t n = 1;
    for (uint32_t m = std::max({w, h, d}); m > 1; m >>= 1)
        ++n;
    return n;
}

// ---- built-in generators

void GenerateDefault(CTexture* t, void* data)
{
    uint32_t texels[16 * 16];
    std::fill(std::begin(texels), std::end(texels), 0xFF7F7F7Fu);
    CILImage* image = IL_CreateImageFromBufferBPP(16, 16, 32, texels);
    static_cast<CTextureManager*>(data)->LoadTextureFromImage(t, image);
    IL_DestroyImage(&image);
}

void GenerateBuiltIn(CTexture* t, void* data)
{
    static const uint32_t values[4] = {0xFFFFFFFFu, 0xFF000000u, 0x00FFFFFFu, 0x00000000u};
    const uintptr_t n = reinterpret_cast<uintptr_t>(data) & 3;
    CILImage* image = IL_CreateImage();
    if (image->Allocate(ImageKitFormat::A8R8G8B8, 1, 1, 1, false, false))
        std::memcpy(image->GetData(0, 0), &values[n], 4);
    CTextureManager::Get().LoadTextureFromImage(t, image);
    IL_DestroyImage(&image);
}

void GenerateStereo(CTexture* t, void*)
{
    CILImage* image = IL_CreateImage();
    image->Allocate(ImageKitFormat::R32F, 0, 0, 0, false, false);
    CTextureManager::Get().LoadTextureFromImage(t, image);
    IL_DestroyImage(&image);
}

uint8_t NormalByte(float x) { return uint8_t(int32_t(x * 127.0f - 128.0f) & 0xFF); }

void GenerateNormalizationCube(CTexture* t, void*)
{
    CILImage* image = IL_CreateImage();
    if (image->Allocate(ImageKitFormat::A8R8G8B8, 16, 16, 1, false, true)) {
        static const float w[6] = {1, -1, 1, -1, 1, -1};
        for (uint32_t f = 0; f < 6; ++f) {
            uint8_t* texel = image->GetData(0, f);
            for (int r = -8; r < 8; ++r)
                for (int c = -8; c < 8; ++c, texel += 4) {
                    float u = float(c) * 2.0f * 0.0625f;
                    float v = float(r) * 2.0f * 0.0625f;
                    float z = w[f];
                    const float length = std::sqrt(u * u + v * v + z * z);
                    if (length > 0.000001f) {
                        u /= length;
                        v /= length;
                        z /= length;
                    }
                    float b0 = 0, b1 = 0, b2 = 0;
                    switch (f) {
                    case 0: b0 = -u, b1 = -v, b2 = z; break;
                    case 1: b0 = u, b1 = -v, b2 = z; break;
                    case 2: b0 = v, b1 = z, b2 = u; break;
                    case 3: b0 = -v, b1 = z, b2 = u; break;
                    case 4: b0 = z, b1 = -v, b2 = u; break;
                    default: b0 = z, b1 = -v, b2 = -u; break;
                    }
                    texel[0] = NormalByte(b0);
                    texel[1] = NormalByte(b1);
                    texel[2] = NormalByte(b2);
                    texel[3] = 0;
                }
        }
    }
    CTextureManager::Get().LoadTextureFromImage(t, image);
    IL_DestroyImage(&image);
}

} // namespace

CTextureManager::CTextureManager() = default;

CTextureManager::~CTextureManager() = default;

CTextureManager& CTextureManager::Get()
{
    static CTextureManager s_Manager;
    return s_Manager;
}

// ---- the name table

int64_t CTextureManager::SearchLocked(const char* name, uint32_t flags, bool* found) const
{
    const char* key = name != nullptr ? name : "";
    auto first = std::lower_bound(m_Table.begin(), m_Table.end(), key, [](const CTexture* e, const char* k) {
        return CompareNames(e->m_Name.c_str(), k) < 0;
    });
    const int64_t at = first - m_Table.begin();
    for (auto it = first; it != m_Table.end() && (*it)->m_Name == key; ++it)
        if (FlagsMatch((*it)->m_CreationFlags, flags)) {
            *found = true;
            return it - m_Table.begin();
        }
    *found = false;
    return at;
}

bool CTextureManager::InsertLocked(CTexture* texture)
{
    bool found = false;
    const int64_t at = SearchLocked(texture->m_Name.c_str(), texture->m_CreationFlags, &found);
    if (found)
        return false;
    m_Table.insert(m_Table.begin() + at, texture);
    // The table puts a new entry before the others of its name; so does the index.
    std::vector<CTexture*>& same = m_Index[texture->m_Name];
    same.insert(same.begin(), texture);
    return true;
}

void CTextureManager::EraseAtLocked(size_t index)
{
    CTexture* t = m_Table[index];
    const auto it = m_Index.find(std::string_view(t->m_Name));
    if (it != m_Index.end()) {
        std::vector<CTexture*>& same = it->second;
        same.erase(std::remove(same.begin(), same.end(), t), same.end());
        if (same.empty())
            m_Index.erase(it);
    }
    m_Table.erase(m_Table.begin() + int64_t(index));
}

CTexture* CTextureManager::FindIndexedLocked(const char* name, uint32_t flags) const
{
    const auto it = m_Index.find(std::string_view(name));
    if (it == m_Index.end())
        return nullptr;
    for (CTexture* t : it->second)
        if (FlagsMatch(t->m_CreationFlags, flags))
            return t;
    return nullptr;
}

bool CTextureManager::RemoveLocked(CTexture* texture)
{
    bool found = false;
    int64_t at = SearchLocked(texture->m_Name.c_str(), FTexture::ANY, &found);
    // The entry of this very object: another texture may share its name.
    for (; found && size_t(at) < m_Table.size() && m_Table[size_t(at)]->m_Name == texture->m_Name; ++at)
        if (m_Table[size_t(at)] == texture) {
            EraseAtLocked(size_t(at));
            return true;
        }
    return false;
}

CTexture* CTextureManager::LookupLocked(const char* name, uint32_t flags)
{
    if (name == nullptr)
        return nullptr;
    if (CTexture* t = FindIndexedLocked(name, flags))
        return t;
    const char* slash = std::strrchr(name, '/');
    if (slash == nullptr)
        slash = std::strrchr(name, '\\');
    return slash != nullptr ? FindIndexedLocked(slash + 1, flags) : nullptr;
}

CTexture* CTextureManager::FindTexture(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_Lock);
    return FindIndexedLocked(name, FTexture::ANY);
}

CTexture* CTextureManager::LookupTexture(const char* name, uint32_t flags)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return LookupLocked(name, flags);
}

size_t CTextureManager::Count()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Table.size();
}

CTexture* CTextureManager::GetAt(size_t index)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return index < m_Table.size() ? m_Table[index] : nullptr;
}

// ---- names

void CTextureManager::PrepareGeneratedNameLocked()
{
    std::snprintf(m_NameBuffer, sizeof(m_NameBuffer), "%s%u", GENERATED_PREFIX, m_GeneratedCounter++);
}

CTexture* CTextureManager::CreateTexture(const char* name, uint32_t flags)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (name != nullptr) {
        const bool numbered = (flags & FTexture::SKIP_NUMBERING) == 0;
        flags &= ~uint32_t(FTexture::SKIP_NUMBERING);
        const int n = numbered ? std::snprintf(m_NameBuffer, sizeof(m_NameBuffer), "%s_%u", name, m_Numbering)
                               : std::snprintf(m_NameBuffer, sizeof(m_NameBuffer), "%s", name);
        // A cut name could collide with another; refuse it instead.
        if (n < 0 || size_t(n) >= sizeof(m_NameBuffer)) {
            LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::CreateTexture",
                     "texture name too long: '%.64s...' (%d characters)\n", name, n);
            PrepareGeneratedNameLocked();
            return nullptr;
        }
        if (numbered)
            ++m_Numbering;
    }
    LowerCase(m_NameBuffer);
    CTexture* t = new CTexture(m_NameBuffer, flags);
    InsertLocked(t);
    PrepareGeneratedNameLocked();
    return t;
}

CTexture* CTextureManager::CreateNumberedTexture(const char* base)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const int n = std::snprintf(m_NameBuffer, sizeof(m_NameBuffer), "%s_%u", base, m_Numbering);
    if (n < 0 || size_t(n) >= sizeof(m_NameBuffer)) {
        LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::CreateNumberedTexture",
                 "texture name too long: '%.64s...'\n", base);
        return nullptr;
    }
    ++m_Numbering;
    LowerCase(m_NameBuffer);
    CTexture* t = new CTexture(m_NameBuffer, 0);
    InsertLocked(t);
    return t;
}

CTexture* CTextureManager::CreateGeneratedTexture(const char* name, TTextureGenerator callback, void* data,
                                                  int32_t quality, uint32_t flags)
{
    CTexture* t = CreateTexture(name, flags);
    if (t == nullptr)
        return nullptr;
    t->SetRequestedQuality(quality & 0xF);
    t->SetEffectiveQuality(quality == 1 ? int32_t(m_DefaultQuality) : quality);
    t->SetState(CTexture::STATE_MIPS, false);
    t->m_Regenerate = callback;
    t->m_GeneratorData = data;
    if (callback != nullptr)
        callback(t, data);
    return t;
}

// ---- registration, references, destruction

bool CTextureManager::CheckDimensions(uint32_t width, uint32_t height, uint32_t depth)
{
    if (width > m_MaxWidth || height > m_MaxHeight || depth > m_MaxDepth)
        LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::CheckDimensions",
                 "texture size bigger then max texture size allowed by the hardware (scalling down) [%d:%d:%d].\n",
                 int(width), int(height), int(depth));
    return true;
}

CTexture* CTextureManager::RegisterTexture(const char* name, uint32_t width, uint32_t height, uint32_t depth,
                                           uint32_t levelCount, uint32_t imageFormat, ETextureKind::TYPE kind,
                                           const STextureLevel* levels)
{
    if (name == nullptr || *name == '\0' || levels == nullptr || width == 0 || height == 0 || depth == 0 ||
        width > IL_MAX_SIDE || height > IL_MAX_SIDE || depth > IL_MAX_SIDE || levelCount == 0 ||
        levelCount > LevelLimit(width, height, depth)) {
        LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::RegisterTexture",
                 "texture '%s' has no usable data [size=%ux%ux%u, %u levels]!\n", name != nullptr ? name : "", width,
                 height, depth, levelCount);
        return nullptr;
    }
    if (CTexture* present = LookupTexture(name, 0)) {
        const std::string pack = present->m_Pack != nullptr ? present->m_Pack->GetPackName().c_str() : "null";
        LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::RegisterTexture",
                 ".. texture '%s' is already registered [from %s] - memory still allocated for its data - remove "
                 "from rpack to recover memory.\n",
                 name, pack.c_str());
        return nullptr;
    }
    CTexture* t = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (std::strlen(name) >= sizeof(m_NameBuffer)) {
            LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::RegisterTexture",
                     "texture '%.64s...' cannot be created!\n", name);
            return nullptr;
        }
        std::snprintf(m_NameBuffer, sizeof(m_NameBuffer), "%s", name);
        LowerCase(m_NameBuffer);
        t = new CTexture(m_NameBuffer, 0);
        if (!InsertLocked(t)) {
            // Two names differing only in letter case end up equal here.
            delete t;
            PrepareGeneratedNameLocked();
            LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::RegisterTexture",
                     "texture '%s' cannot be created!\n", name);
            return nullptr;
        }
        PrepareGeneratedNameLocked();
    }
    t->SetAllSizes(width, height, depth);
    t->SetKind(kind & 0xF);
    t->SetDeviceFormat(TextureFormatOfImage(imageFormat));
    t->SetState(CTexture::STATE_MIPS, levelCount > 1);
    t->m_Pack = nullptr;
    t->m_LevelCount = levelCount;
    for (uint32_t i = 0; i < levelCount; ++i)
        t->m_DataBytes += levels[i].m_SliceSize;
    // Before start-up (tools, the loading runtime on its own) the table only
    // keeps the names; a started manager needs the device texture.
    if ((m_Flags & FLAG_INITIALISED) == 0)
        return t;
    t->CreateDeviceTexture(61, t->m_Name.c_str(), nullptr, 0, levels);
    if (t->m_Device != nullptr)
        return t;
    LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::RegisterTexture",
             "texture '%s' format/size/etc invalid - not created, not registered [size=%dx%dx%d, format=%s]!\n", name,
             int(width), int(height), int(depth), IL_FormatStr(imageFormat));
    Release(t);
    return nullptr;
}

void CTextureManager::FreeTexture(CTexture* texture)
{
    texture->TexMgr_ReleaseInterfaces();
    delete texture;
}

bool CTextureManager::Release(CTexture* texture)
{
    if (texture == nullptr)
        return false;
    CTexRendererLock lock("AcqRnd CTextureManager::Release");
    if (texture->m_RefCount.fetch_sub(1) - 1 != 0)
        return false;
    if (texture->m_Pack != nullptr) {
        if ((m_Flags & FLAG_RELEASE_PACKED) == 0)
            return false;
        if (IAssetManager* assets = GetAssetManager())
            assets->ReleasePack(texture->m_Pack);
        return true;
    }
    {
        std::lock_guard<std::mutex> tableLock(m_Lock);
        RemoveLocked(texture);
    }
    FreeTexture(texture);
    return true;
}

void CTextureManager::Destroy(CTexture* texture)
{
    if (texture == nullptr)
        return;
    CTexRendererLock lock("AcqRnd CTextureManager::Destroy");
    {
        std::lock_guard<std::mutex> tableLock(m_Lock);
        // A texture the table no longer holds was destroyed by name before.
        if (!RemoveLocked(texture))
            return;
    }
    FreeTexture(texture);
}

void CTextureManager::DestroyByName(const char* name) { UnregisterTexture(name); }

bool CTextureManager::UnregisterTexture(const char* name)
{
    if (name == nullptr)
        return false;
    CTexRendererLock lock("AcqRnd CTextureManager::Destroy");
    CTexture* t = nullptr;
    {
        std::lock_guard<std::mutex> tableLock(m_Lock);
        bool found = false;
        const int64_t at = SearchLocked(name, FTexture::ANY, &found);
        if (!found)
            return false;
        t = m_Table[size_t(at)];
        EraseAtLocked(size_t(at));
    }
    FreeTexture(t);
    return true;
}

// ---- start-up and shut-down

CTexture* CTextureManager::CreateBuiltIn(const char* name, TTextureGenerator generator, void* data)
{
    CTexture* t = CreateTexture(name, FTexture::LINEAR);
    if (t == nullptr)
        return nullptr;
    t->m_GeneratorData = data;
    t->SetRequestedQuality(5);
    t->SetEffectiveQuality(5);
    t->SetState(CTexture::STATE_MIPS, false);
    t->m_Regenerate = generator;
    generator(t, data);
    return t;
}

bool CTextureManager::Initialize(bool nullMode)
{
    // A second start without a shut-down (the null renderer starts on every
    // video-settings call) must not leave the first built-ins behind.
    if (m_Flags & FLAG_INITIALISED) {
        for (CTexture*& t : m_BuiltIn)
            Release(std::exchange(t, nullptr));
        Release(std::exchange(m_Stereo, nullptr));
        Release(std::exchange(m_NormalizationCube, nullptr));
        Release(std::exchange(m_Default, nullptr));
    }
    m_Flags = uint8_t(nullMode ? (m_Flags | FLAG_NULL_MODE) : (m_Flags & ~FLAG_NULL_MODE));
    fs::rem_file("logs/TexError.log");
    m_Numbering = 0;
    m_DefaultQuality = 5;
    m_MipSkipThreshold = 64;
    m_Flags &= uint8_t(~FLAG_RELOAD_PENDING);
    if (nullMode || g_Renderer == nullptr) {
        m_MaxWidth = nullMode ? 1024 : 0;
        m_MaxHeight = nullMode ? 1024 : 0;
        m_MaxDepth = 1;
    }
    else {
        m_MaxWidth = g_Renderer->GetMaxTextureWidth();
        m_MaxHeight = g_Renderer->GetMaxTextureHeight();
        const SRendererAPIOps* ops = TexOps();
        const SDeviceCaps* caps = ops != nullptr && ops->RGetDeviceCaps != nullptr ? ops->RGetDeviceCaps() : nullptr;
        m_MaxDepth = std::max<uint32_t>(1, caps != nullptr ? caps->m_MaxVolumeSize : 1);
    }
    LOG_FUNC(Log::ELevel::INFO, "TexMgr", "CTextureManager::Initialize", "Max texture dimensions: %ix%ix%i\n",
             int(m_MaxWidth), int(m_MaxHeight), int(m_MaxDepth));
    m_Default = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_GeneratedCounter = 1;
        PrepareGeneratedNameLocked();
    }
    m_Default = CreateBuiltIn("DefaultTexture", &GenerateDefault, this);
    m_NormalizationCube = CreateBuiltIn("NormalizationCubemap", &GenerateNormalizationCube, nullptr);
    m_Stereo = CreateBuiltIn("StereoTexture", &GenerateStereo, nullptr);
    for (uintptr_t i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "BuiltInTex_%d", int(i));
        m_BuiltIn[i] = CreateBuiltIn(name, &GenerateBuiltIn, reinterpret_cast<void*>(i));
    }
    m_Flags |= FLAG_INITIALISED;
    return true;
}

void CTextureManager::Shutdown()
{
    for (CTexture*& t : m_BuiltIn)
        Release(std::exchange(t, nullptr));
    Release(std::exchange(m_Stereo, nullptr));
    Release(std::exchange(m_NormalizationCube, nullptr));
    Release(std::exchange(m_Default, nullptr));
    std::vector<CTexture*> left;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        left.swap(m_Table);
        m_Index.clear();
    }
    if (!left.empty()) {
        LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::Shutdown",
                 "===== U N R E L E A S E D   T E X T U R E S [%d] =====\n", int(left.size()));
        for (CTexture* t : left) {
            LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::Shutdown", "> %p: %s, %d ref(s)\n",
                     static_cast<void*>(t), t->m_Name.c_str(), int(t->GetRefCount()));
            FreeTexture(t);
        }
        LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::Shutdown",
                 "======================================================\n");
    }
    m_Flags &= uint8_t(~FLAG_INITIALISED);
}
