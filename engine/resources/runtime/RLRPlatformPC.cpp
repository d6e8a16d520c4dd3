// The PC platform: resource selection before a load, registration in a fixed
// order of types after it, unregistration before release, resource memory
// and pack buffers.
#include "RLRPlatformPC.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/statvfs.h>

#include "RLRPlatformHelpers.h"
#include "RuntimeLog.h"
#include "enginecore/anim/AnimResources.h"
#include "enginecore/fx/FXDefinitionManager.h"
#include "enginecore/meshes/CompactMesh.h"
#include "enginecore/meshes/MeshMgr.h"
#include "enginecore/render/RendererApi.h"
#include "enginecore/render/surfaces/SurfaceManager.h"
#include "enginecore/render/textures/TextureManager.h"
#include "enginecore/world/TinyObjectsData.h"

using namespace rlr;

namespace {
constexpr uint32_t PAGE = 4096;

uint32_t Read32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
} // namespace

CRLRPlatformPC::CRLRPlatformPC(const char* commandLine)
{
    m_TextureStreamingDisabled = commandLine != nullptr && std::strstr(commandLine, "/notexturestreaming") != nullptr;
    StartThreads();
}

CRLRPlatformPC::~CRLRPlatformPC() { StopThreads(); }

CResourceLoadingRuntime* CreateResourceLoadingRuntime(const char* commandLine)
{
    if (CResourceLoadingRuntime::Get() != nullptr)
        return nullptr;
    CRLRPlatformPC* runtime = new CRLRPlatformPC(commandLine);
    SetResourcePackRuntime(runtime);
    return runtime;
}

void DestroyResourceLoadingRuntime(CResourceLoadingRuntime* runtime)
{
    if (runtime == nullptr)
        return;
    if (&GetResourcePackRuntime() == runtime)
        SetResourcePackRuntime(nullptr);
    delete runtime;
}

bool CRLRPlatformPC::IsFreedAfterRegistration(uint32_t type)
{
    switch (type) {
    case 17:
    case 32:
    case 33:
    case 34:
    case 50:
    case 67:
    case 240:
    case 241:
    case 249: return true;
    default: return false;
    }
}

uint32_t CRLRPlatformPC::GetSectorSize(const char* packPath)
{
    // The volume's block size stands for the sector size.
    std::string folder(packPath != nullptr ? packPath : "");
    const size_t slash = folder.find_last_of("/\\");
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash + 1);
    struct statvfs st;
    if (statvfs(folder.c_str(), &st) != 0 || st.f_bsize == 0)
        return 2048;
    return uint32_t(st.f_bsize);
}

void* CRLRPlatformPC::AllocResourceMemory(uint32_t type, uint64_t size, uint32_t, const char*, uint32_t)
{
    if (type == 49 || type == 242)
        return nullptr;
    const uint64_t rounded = size == 0 ? PAGE : (size + PAGE - 1) & ~uint64_t(PAGE - 1);
    if (rounded > (uint64_t(1) << 32))
        return nullptr;
    return std::aligned_alloc(PAGE, size_t(rounded));
}

void CRLRPlatformPC::FreeResourceMemoryOf(uint32_t type, void* memory, uint32_t)
{
    if (type == 49 || type == 242)
        return;
    std::free(memory);
}

void CRLRPlatformPC::FreePartMemory(CResourceDataPack* pack, CResourceDataPack::SPart& part)
{
    const int32_t ti = pack->TypeIndexOf(part);
    if (ti < 0 || !pack->m_Types[ti].m_Header.IsPerPart() || part.m_Memory == 0)
        return;
    FreeResourceMemoryOf(pack->m_Types[ti].m_Header.TypeId(),
                         reinterpret_cast<void*>(uintptr_t(part.m_Memory & ~uint64_t(1))), 0);
    part.m_Memory = 0;
}

bool CRLRPlatformPC::OnBeforeLoad(CResourceDataPack* pack, uint32_t)
{
    for (uint32_t id : {32u, 34u})
        if (CResourceDataPack::SType* t = FindType(pack, id))
            t->m_State &= uint8_t(~CResourceDataPack::TYPE_NOT_PRELOADED);
    pack->SetTexturePartsOnDemand(34, true);

    const CResourceDataPack::SType* textures = FindType(pack, 32);
    if (textures == nullptr || !textures->m_Header.IsOnDemand()) {
        for (RDPLogicalResource& l : pack->m_Logical) {
            if (l.TypeId() != 32 || (l.m_Word & RDPLogicalResource::HIDDEN))
                continue;
            const std::string name = TextureName(ResourceName(pack, &l));
            if (CTextureManager::Get().FindTexture(name.c_str()) == nullptr)
                continue;
            RLR_WARN(".. texture '%s' is already registered and as such will not be loaded.\n", name.c_str());
            l.m_Word |= RDPLogicalResource::HIDDEN;
            MarkAllPartsOnDemand(pack, &l, true);
        }
    }
    if (CResourceDataPack::SType* t = FindType(pack, 33))
        t->m_State |= CResourceDataPack::TYPE_NOT_PRELOADED;
    pack->SetTexturePartsOnDemand(33, false);

    const CResourceDataPack::SType* meshes = FindType(pack, 16);
    if (meshes == nullptr || !meshes->m_Header.IsOnDemand()) {
        const bool nullRenderer = IsNullRenderer();
        for (RDPLogicalResource& l : pack->m_Logical) {
            if (l.TypeId() != 16 || (l.m_Word & RDPLogicalResource::HIDDEN))
                continue;
            const std::string name = std::string(ResourceName(pack, &l)) + ".msh";
            if (MeshMgr::Get().Find(name.c_str()) != nullptr) {
                RLR_WARN(".. mesh '%s' is already registered and as such will not be loaded.\n",
                         ResourceName(pack, &l));
                l.m_Word |= RDPLogicalResource::HIDDEN;
                MarkAllPartsOnDemand(pack, &l, true);
            }
            else if (nullRenderer) {
                pack->MarkPartsOnDemand(&l, 240);
                pack->MarkPartsOnDemand(&l, 241);
            }
        }
    }
    for (RDPLogicalResource& l : pack->m_Logical) {
        if (l.TypeId() != 248)
            continue;
        l.m_Word &= ~RDPLogicalResource::HIDDEN;
        MarkAllPartsOnDemand(pack, &l, false);
        break;
    }
    return true;
}

void CRLRPlatformPC::OnPackLoaded(CResourceDataPack* pack)
{
    if (pack->m_State & CResourceDataPack::STATE_NO_REGISTRATION)
        return;
    ForEachResource(pack, 32, [&](const RDPLogicalResource* l) { RegisterTextureResource(pack, l); });
    ForEachResource(pack, 64, [&](const RDPLogicalResource* l) { RegisterAnimationResource(pack, l); });
    ForEachResource(pack, 66, [&](const RDPLogicalResource* l) { RegisterAnimationScrResource(pack, l); });
    // Materials register nothing on PC.
    CreateSharedBuffers(pack);
    ForEachResource(pack, 16, [&](const RDPLogicalResource* l) { RegisterMeshResourceEx(pack, l); });
    FreeTypeMemory(pack, 17);
    ForEachResource(pack, 248, [&](const RDPLogicalResource* l) { RegisterTinyObjectsResource(pack, l); });
    ForEachResource(pack, 80, [&](const RDPLogicalResource* l) { RegisterFxResource(pack, l); });
    for (uint32_t id : {80u, 249u, 50u, 17u, 67u, 240u, 241u, 33u})
        FreeTypeMemory(pack, id);
    FreeTypeMemory(pack, 34);
}

void CRLRPlatformPC::OnBeforeRelease(CResourceDataPack* pack)
{
    if (pack->m_State & CResourceDataPack::STATE_NO_REGISTRATION)
        return;
    if (FindType(pack, 80) != nullptr && CFXDefinitionManager::Get() != nullptr)
        CFXDefinitionManager::Get()->UnloadPack(pack);
    ForEachResource(pack, 248, [&](const RDPLogicalResource* l) { UnregisterTinyObjectsResource(pack, l); });
    std::vector<CCompactMesh*> meshes;
    std::vector<CTexture*> textures;
    {
        std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
        if (SPackRecord* r = RecordOf(pack)) {
            meshes.swap(r->m_Meshes);
            textures.swap(r->m_Textures);
        }
    }
    // Meshes go while the record still names the shared buffers, which they
    // must not release.
    for (CCompactMesh* m : meshes)
        UnregisterMesh(pack, m, false);
    RGeometryBuffer* sharedVertex = nullptr;
    RGeometryBuffer* sharedIndex = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
        if (SPackRecord* r = RecordOf(pack)) {
            std::swap(sharedVertex, r->m_SharedVertexBuffer);
            std::swap(sharedIndex, r->m_SharedIndexBuffer);
        }
    }
    ForEachResource(pack, 66, [&](const RDPLogicalResource* l) { UnregisterAnimationScrResource(pack, l); });
    ForEachResource(pack, 64, [&](const RDPLogicalResource* l) { UnregisterAnimationResource(pack, l); });
    for (CTexture* t : textures)
        CTextureManager::Get().Destroy(t);
    if (!IsNullRenderer()) {
        CSurfaceManager* s = g_SurfaceManager;
        const SRendererAPIOps* ops = GetRenderer()->GetBackEnd();
        if (sharedVertex != nullptr) {
            if (s != nullptr)
                s->UnregisterVertexBuffer(sharedVertex);
            if (ops != nullptr && ops->RReleaseStaticVertexBuffer != nullptr)
                ops->RReleaseStaticVertexBuffer(&sharedVertex);
        }
        if (sharedIndex != nullptr) {
            if (s != nullptr)
                s->UnregisterIndexBuffer(sharedIndex);
            if (ops != nullptr && ops->RReleaseStaticIndexBuffer != nullptr)
                ops->RReleaseStaticIndexBuffer(&sharedIndex);
        }
    }
}

// --- buffers ---

void CRLRPlatformPC::CreateSharedBuffers(CResourceDataPack* pack)
{
    if (IsNullRenderer())
        return;
    const SRendererAPIOps* ops = GetRenderer()->GetBackEnd();
    CResourceDataPack::SType* v = FindType(pack, 240);
    CResourceDataPack::SType* i = FindType(pack, 241);
    if (ops == nullptr || v == nullptr || i == nullptr || v->m_Header.IsPerPart() || i->m_Header.IsPerPart() ||
        v->m_Block == nullptr || i->m_Block == nullptr || ops->RCreateStaticVertexBuffer == nullptr ||
        ops->RCreateStaticIndexBuffer == nullptr)
        return;
    RGeometryBuffer* vb = ops->RCreateStaticVertexBuffer(v->m_BlockSize, v->m_Block, 0, "pack vertices");
    RGeometryBuffer* ib = ops->RCreateStaticIndexBuffer(i->m_BlockSize, i->m_Block, 0, "pack indices");
    if (vb == nullptr || ib == nullptr) {
        if (vb != nullptr && ops->RReleaseStaticVertexBuffer != nullptr)
            ops->RReleaseStaticVertexBuffer(&vb);
        if (ib != nullptr && ops->RReleaseStaticIndexBuffer != nullptr)
            ops->RReleaseStaticIndexBuffer(&ib);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
    SPackRecord* r = RecordOf(pack);
    if (r == nullptr)
        return;
    r->m_SharedVertexBuffer = vb;
    r->m_SharedIndexBuffer = ib;
    r->m_SharedVertexSize = v->m_BlockSize;
    r->m_SharedIndexSize = i->m_BlockSize;
    if (CSurfaceManager* s = g_SurfaceManager) {
        s->AddVertexBufferBlock(vb, v->m_BlockSize);
        s->AddIndexBufferBlock(ib, i->m_BlockSize);
    }
}

RGeometryBuffer* CRLRPlatformPC::CreatePackBuffer(CResourceDataPack* pack, const RDPPartRequest& part, bool index,
                                                  RGeometryBuffer** handle, uint32_t* offset, uint32_t* size)
{
    *handle = nullptr;
    *offset = 0;
    *size = 0;
    if (part.m_Size == 0 && part.m_Data == nullptr)
        return nullptr;
    const CResourceDataPack::SType* type = FindType(pack, index ? 241 : 240);
    RGeometryBuffer* shared = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
        if (SPackRecord* r = RecordOf(pack))
            shared = index ? r->m_SharedIndexBuffer : r->m_SharedVertexBuffer;
    }
    if (shared != nullptr && type != nullptr && !type->m_Header.IsPerPart() && type->m_Block != nullptr &&
        part.m_Data != nullptr) {
        *handle = shared;
        *offset = uint32_t(static_cast<const uint8_t*>(part.m_Data) - type->m_Block);
        *size = part.m_Size;
        return shared;
    }
    CSurfaceManager* s = g_SurfaceManager;
    if (s == nullptr)
        return nullptr;
    if (index)
        s->RegisterIndexBuffer(part.m_Data, part.m_Size, handle, offset);
    else
        s->RegisterVertexBuffer(part.m_Data, part.m_Size, handle, offset);
    *size = part.m_Size;
    return *handle;
}

bool CRLRPlatformPC::ReleasePackBuffer(CResourceDataPack* pack, RGeometryBuffer* handle, bool index, uint32_t size)
{
    if (handle == nullptr || IsNullRenderer())
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
        if (SPackRecord* r = RecordOf(pack))
            if (handle == (index ? r->m_SharedIndexBuffer : r->m_SharedVertexBuffer))
                return false;
    }
    if (CSurfaceManager* s = g_SurfaceManager) {
        if (index)
            s->ReleaseIndexBuffer(handle, size);
        else
            s->ReleaseVertexBuffer(handle, size);
    }
    return true;
}

void CRLRPlatformPC::ReleaseMeshBuffers(CResourceDataPack* pack, CCompactMesh* mesh)
{
    if (IsNullRenderer())
        return;
    ReleasePackBuffer(pack, mesh->m_VertexBuffer, false, mesh->m_VertexSize);
    ReleasePackBuffer(pack, mesh->m_IndexBuffer, true, mesh->m_IndexSize);
    mesh->m_VertexBuffer = mesh->m_IndexBuffer = nullptr;
    mesh->m_VertexOffset = mesh->m_VertexSize = mesh->m_IndexOffset = mesh->m_IndexSize = 0;
}

// --- meshes ---

CCompactMesh* CRLRPlatformPC::RegisterMeshResourceEx(CResourceDataPack* pack, const RDPLogicalResource* entry)
{
    const char* name = ResourceName(pack, entry);
    RDPPartRequest req[6];
    const int32_t types[6] = {16, 17, 240, 241, 242, 18};
    for (int i = 0; i < 6; ++i) {
        req[i].m_TypeId = types[i];
        req[i].m_Optional = i >= 2 ? 1 : 0;
    }
    if (!pack->GetResources(entry, req, 6)) {
        RLR_WARN("mesh '%s' cannot be loaded because not all data is present!\n", name);
        return nullptr;
    }
    const RDPPartRequest& mesh = req[0];
    const RDPPartRequest& fix = req[1];
    // The fixup tables come from the file: they must fit their part and point
    // inside the mesh data.
    const uint8_t* f = static_cast<const uint8_t*>(fix.m_Data);
    if (fix.m_Size < 12) {
        RLR_WARN("mesh '%s' has damaged fixups (%u bytes)\n", name, fix.m_Size);
        return nullptr;
    }
    const uint32_t skinOffset = Read32(f);
    const uint32_t relocations = Read32(f + 4);
    const uint32_t roots = Read32(f + 8);
    if (uint64_t(12) + uint64_t(relocations) * 12 + 4 > fix.m_Size || (roots > 0 && relocations == 0)) {
        RLR_WARN("mesh '%s' has damaged fixups (%u relocations in %u bytes)\n", name, relocations, fix.m_Size);
        return nullptr;
    }
    const uint32_t rootOffset = roots > 0 ? Read32(f + 12) : 0;
    if (roots > 0 && rootOffset >= mesh.m_Size) {
        RLR_WARN("mesh '%s' has damaged fixups (root at %u of %u bytes)\n", name, rootOffset, mesh.m_Size);
        return nullptr;
    }
    const void* root = roots > 0 ? static_cast<const uint8_t*>(mesh.m_Data) + rootOffset : nullptr;
    const void* skin = req[5].m_Data;
    if (skin == nullptr && skinOffset < mesh.m_Size)
        skin = static_cast<const uint8_t*>(mesh.m_Data) + skinOffset;

    RGeometryBuffer* vb = nullptr;
    RGeometryBuffer* ib = nullptr;
    uint32_t vbOffset = 0, vbSize = 0, ibOffset = 0, ibSize = 0;
    if (!IsNullRenderer() && (req[2].m_Part != nullptr || req[3].m_Part != nullptr)) {
        CreatePackBuffer(pack, req[2], false, &vb, &vbOffset, &vbSize);
        CreatePackBuffer(pack, req[3], true, &ib, &ibOffset, &ibSize);
        if ((req[2].m_Size != 0 && vb == nullptr) || (req[3].m_Size != 0 && ib == nullptr)) {
            RLR_WARN("VertexBuffer and/or IndexBuffer cannot be created while registering mesh '%s'\n!", name);
            ReleasePackBuffer(pack, vb, false, vbSize);
            ReleasePackBuffer(pack, ib, true, ibSize);
            return nullptr;
        }
    }
    const std::string meshName = std::string(name) + ".msh";
    // A mesh without root objects still registers: its root is the mesh data.
    CCompactMesh* m = CCompactMesh::Create(meshName.c_str(), root != nullptr ? root : mesh.m_Data, skin, req[2].m_Data,
                                           vb, vbOffset, vbSize, ib, ibOffset, ibSize, pack);
    if (m == nullptr) {
        ReleasePackBuffer(pack, vb, false, vbSize);
        ReleasePackBuffer(pack, ib, true, ibSize);
        return nullptr;
    }
    if (MeshMgr::Get().Register(m, meshName.c_str(), (pack->m_OpenFlags & FLoadPack::REPLACE_MESHES) != 0) != 0) {
        RLR_WARN("Unable to register mesh: %s!\n", name);
        ReleaseMeshBuffers(pack, m);
        m->Release();
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
    if (SPackRecord* r = RecordOf(pack))
        r->m_Meshes.push_back(m);
    return m;
}

void CRLRPlatformPC::UnregisterMesh(CResourceDataPack* pack, CCompactMesh* mesh, bool removeFromRecord)
{
    if (mesh == nullptr)
        return;
    ReleaseMeshBuffers(pack, mesh);
    MeshMgr::Get().Unregister(mesh);
    if (removeFromRecord) {
        std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
        if (SPackRecord* r = RecordOf(pack)) {
            for (size_t i = 0; i < r->m_Meshes.size(); ++i) {
                if (r->m_Meshes[i] == mesh) {
                    r->m_Meshes[i] = r->m_Meshes.back();
                    r->m_Meshes.pop_back();
                    break;
                }
            }
        }
    }
    mesh->Release();
}

// --- animations ---

void CRLRPlatformPC::RegisterAnimationResource(CResourceDataPack* pack, const RDPLogicalResource* entry)
{
    const char* name = ResourceName(pack, entry);
    CAnimResources& anim = CAnimResources::Get();
    RDPPartRequest req[4];
    const int32_t types[4] = {68, 70, 69, 64};
    for (int i = 0; i < 4; ++i) {
        req[i].m_TypeId = types[i];
        req[i].m_Optional = 1;
    }
    pack->GetResources(entry, req, 4);
    bool ok = false;
    if (req[0].m_Data != nullptr && req[0].m_Size != 0)
        ok = anim.RegisterAnm2Animation(name, pack, req[0].m_Data, req[0].m_Size, req[2].m_Part, req[1].m_Data,
                                        req[1].m_Size);
    if (!ok && req[3].m_Data != nullptr)
        ok = anim.RegisterAnimation(name, 1, req[3].m_Data, req[3].m_Size);
    if (!ok)
        RLR_WARN("missing required animation resource: %s\n", name);
}

void CRLRPlatformPC::UnregisterAnimationResource(CResourceDataPack* pack, const RDPLogicalResource* entry)
{
    const char* name = ResourceName(pack, entry);
    CAnimResources& anim = CAnimResources::Get();
    RDPPartRequest req;
    req.m_TypeId = 68;
    req.m_Optional = 1;
    pack->GetResources(entry, &req, 1);
    // The header's memory may be freed by now; having had one is what counts.
    const bool anm2 = req.m_Part != nullptr && req.m_Size != 0;
    const bool ok = anm2 ? anim.UnregisterAnm2Animation(name) : anim.UnregisterAnimation(name, 1);
    if (!ok)
        RLR_WARN("could not unregister animation resource: %s\n", name);
}

void CRLRPlatformPC::RegisterAnimationScrResource(CResourceDataPack* pack, const RDPLogicalResource* entry)
{
    const char* name = ResourceName(pack, entry);
    const void* script = nullptr;
    const void* fixups = nullptr;
    uint32_t scriptSize = 0, fixupsSize = 0;
    const uint32_t first = entry->FirstPart();
    for (uint32_t p = first; p < first + entry->PartCount() && p < pack->m_Parts.size(); ++p) {
        CResourceDataPack::SPart& part = pack->m_Parts[p];
        const int32_t ti = pack->TypeIndexOf(part);
        const uint32_t type = ti >= 0 ? pack->m_Types[ti].m_Header.TypeId() : 0xFFFFFFFFu;
        if (type == 66) {
            script = pack->GetResourceMemoryPtr(&part, &scriptSize);
        }
        else if (type == 67) {
            fixups = pack->GetResourceMemoryPtr(&part, &fixupsSize);
        }
        else {
            RLR_WARN("Incorrect type '%d' for animation script resource!\n", int(type));
        }
    }
    if (script != nullptr && fixups != nullptr && scriptSize != 0 && fixupsSize != 0 &&
        CAnimResources::Get().RegisterAnimationScript(name, script, fixups) != nullptr)
        return;
    RLR_WARN("missing required animation script resource: %s\n", name);
}

void CRLRPlatformPC::UnregisterAnimationScrResource(CResourceDataPack* pack, const RDPLogicalResource* entry)
{
    if (CAnimResources::Get().MixerExists())
        CAnimResources::Get().UnregisterAnimationScript(ResourceName(pack, entry));
}

// --- effects and tiny objects ---

void CRLRPlatformPC::RegisterFxResource(CResourceDataPack* pack, const RDPLogicalResource* entry)
{
    const char* name = ResourceName(pack, entry);
    RDPPartRequest req;
    req.m_TypeId = 80;
    if (!pack->GetResources(entry, &req, 1)) {
        RLR_WARN("missing required fx subresource(s): %s\n", name);
        return;
    }
    CFXDefinitionManager* fx = CFXDefinitionManager::Get();
    const char* p = static_cast<const char*>(req.m_Data);
    const char* end = p + req.m_Size;
    // Every record must end inside the part: a name, its kind byte, its text.
    while (p < end && *p != '\0') {
        const char* nameEnd = static_cast<const char*>(std::memchr(p, 0, size_t(end - p)));
        if (nameEnd == nullptr || nameEnd + 2 > end) {
            RLR_WARN("fx resource '%s' is damaged at byte %u\n", name,
                     unsigned(p - static_cast<const char*>(req.m_Data)));
            return;
        }
        const int32_t kind = static_cast<signed char>(nameEnd[1]);
        const char* text = nameEnd + 2;
        const char* textEnd = static_cast<const char*>(std::memchr(text, 0, size_t(end - text)));
        if (textEnd == nullptr) {
            RLR_WARN("fx resource '%s' is damaged at byte %u\n", name,
                     unsigned(p - static_cast<const char*>(req.m_Data)));
            return;
        }
        if (fx != nullptr)
            fx->CreateDefFromMemory(kind, text, (std::string(p) + ".fx").c_str(), pack);
        p = textEnd + 1;
    }
}

void CRLRPlatformPC::RegisterTinyObjectsResource(CResourceDataPack* pack, const RDPLogicalResource* entry)
{
    RDPPartRequest req[3];
    const int32_t types[3] = {248, 240, 241};
    for (int i = 0; i < 3; ++i) {
        req[i].m_TypeId = types[i];
        req[i].m_Optional = i > 0 ? 1 : 0;
    }
    pack->GetResources(entry, req, 3);
    if (req[1].m_Part == nullptr && req[2].m_Part == nullptr) {
        RLR_WARN("tiny objects have no required information about geometry.\n");
        return;
    }
    STinyObjectsHolder* holder = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
        SPackRecord* r = RecordOf(pack);
        if (r == nullptr) {
            RLR_WARN("tiny objects data not found in pack which is being loaded.\n");
            return;
        }
        if (r->m_TinyObjects == nullptr)
            r->m_TinyObjects = new STinyObjectsHolder;
        holder = r->m_TinyObjects;
    }
    if (!IsNullRenderer()) {
        CreatePackBuffer(pack, req[1], false, &holder->m_VertexBuffer, &holder->m_VertexOffset, &holder->m_VertexSize);
        CreatePackBuffer(pack, req[2], true, &holder->m_IndexBuffer, &holder->m_IndexOffset, &holder->m_IndexSize);
    }
    const uint8_t* d = static_cast<const uint8_t*>(req[0].m_Data);
    const uint32_t size = req[0].m_Size;
    if (d == nullptr || size < 4) {
        RLR_WARN("tiny objects of '%s' are damaged (%u bytes)\n", ResourceName(pack, entry), size);
        return;
    }
    const uint32_t count = Read32(d);
    if (4 + uint64_t(count) * 32 > size) {
        RLR_WARN("tiny objects of '%s' are damaged (%u records in %u bytes)\n", ResourceName(pack, entry), count, size);
        return;
    }
    auto text = [&](uint32_t offset, std::string& out) {
        if (offset >= size)
            return false;
        const void* e = std::memchr(d + offset, 0, size - offset);
        if (e == nullptr)
            return false;
        out.assign(reinterpret_cast<const char*>(d + offset), static_cast<const uint8_t*>(e) - (d + offset));
        return true;
    };
    STinyObjectsData* data = new STinyObjectsData;
    data->m_Records.resize(count);
    data->m_FirstNames.resize(count);
    data->m_SecondNames.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* rec = d + 4 + size_t(i) * 32;
        std::memcpy(data->m_Records[i].data(), rec, 32);
        if (!text(Read32(rec), data->m_FirstNames[i]) || !text(Read32(rec + 4), data->m_SecondNames[i])) {
            RLR_WARN("tiny objects of '%s' are damaged (names of record %u)\n", ResourceName(pack, entry), i);
            delete data;
            return;
        }
    }
    delete holder->m_Data;
    holder->m_Data = data;
}

void CRLRPlatformPC::UnregisterTinyObjectsResource(CResourceDataPack* pack, const RDPLogicalResource*)
{
    STinyObjectsHolder* holder = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
        if (SPackRecord* r = RecordOf(pack))
            holder = r->m_TinyObjects;
    }
    if (holder == nullptr)
        return;
    // Data the tiny-objects manager never took is ours to free.
    delete holder->m_Data;
    holder->m_Data = nullptr;
    ReleasePackBuffer(pack, holder->m_VertexBuffer, false, holder->m_VertexSize);
    ReleasePackBuffer(pack, holder->m_IndexBuffer, true, holder->m_IndexSize);
    holder->m_VertexBuffer = holder->m_IndexBuffer = nullptr;
}
