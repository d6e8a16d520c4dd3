#include "enginecore/render/surfaces/SurfaceManager.h"

#include "../vars/VarLog.h"
#include "SurfaceLock.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/RendererApi.h"

#include "vfsys/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

CSurfaceManager* g_SurfaceManager = nullptr;

namespace {

constexpr EMem::TYPE MEM_RENDER = static_cast<EMem::TYPE>(63);
constexpr uint32_t INSTANCE_CATEGORY = 74;

constexpr uint64_t RoundUp(uint64_t v, uint64_t m) { return (v + m - 1) / m * m; }

bool IsHead(const CSurface* s, uint32_t i)
{
    for (uint32_t h = 0; h < s->m_ElementCount; h = s->m_Elements[h].m_NextStream) {
        if (h == i)
            return true;
        if (s->m_Elements[h].m_NextStream <= h)
            break;
    }
    return false;
}

/// A descriptor whose fields index no table is refused before anything uses it.
bool DescriptorIsValid(uint32_t d)
{
    const int32_t usage = VertexDesc::Usage(d);
    const int32_t type = VertexDesc::Type(d);
    const int32_t stream = VertexDesc::Stream(d);
    return usage >= 0 && usage <= EVertexUsage::NONE && type >= 0 && type <= 31 && stream >= VertexDesc::STREAM_PARKED;
}

} // namespace

uint32_t GetDeclTypeSize(int32_t type)
{
    switch (type) {
    case 1:
    case 7:
    case 10:
    case 12:
    case 16: return 8;
    case 2: return 12;
    case 3: return 16;
    case 29: return 6;
    default: return type >= 0 && type <= 31 ? 4 : 0;
    }
}

uint8_t* AllocSystemCopy(uint64_t bytes)
{
    if (bytes == 0 || bytes > UINT32_MAX)
        return nullptr;
    void* p = std::aligned_alloc(16, static_cast<size_t>(RoundUp(bytes, 16)));
    if (p != nullptr)
        std::memset(p, 0, static_cast<size_t>(bytes));
    return static_cast<uint8_t*>(p);
}

void FreeSystemCopy(uint8_t* copy) { std::free(copy); }

struct SListNode {
    SListNode* m_Next;
    SListNode* m_Prev;
    CSurface* m_Surface;
};

struct CSurfaceManager::SNodeBlock {
    SListNode m_Nodes[NODES_PER_BLOCK];
};

CSurfaceManager::CSurfaceManager(bool nullDevice)
    : m_NullDevice(nullDevice), m_VertexPool(MEM_RENDER), m_Declarations(MEM_RENDER), m_IndexPool(MEM_RENDER)
{
}

CSurfaceManager::~CSurfaceManager()
{
    if (m_SurfaceCount != 0) {
        VarLog("CLOG", "WARNING [~CSurfaceManager] Num nondeleted surfaces %i\n", static_cast<int>(m_SurfaceCount));
        while (m_Last != nullptr) {
            CSurface* s = m_Last->m_Surface;
            // Instances hold their parent: a parent left at the end is freed
            // by its instance's release, so drop every reference it holds.
            s->m_RefCount.store(1);
            ReleaseSurface(&s, false);
        }
    }
    if (m_VertexPool.size() != 0)
        VarLog("WARN", "[~CSurfaceManager] Num nondeleted vertex buffers %i\n", static_cast<int>(m_VertexPool.size()));
    if (m_IndexPool.size() != 0)
        VarLog("WARN", "[~CSurfaceManager] Num nondeleted index buffers %i\n", static_cast<int>(m_IndexPool.size()));
    if (m_Declarations.size() != 0)
        VarLog("WARN", "[~CSurfaceManager] Num nondeleted vertex declarations %i\n",
               static_cast<int>(m_Declarations.size()));
    for (SNodeBlock* b : m_NodeBlocks)
        delete b;
    m_NodeBlocks.clear();
    m_IndexPool.clear();
    m_Declarations.clear();
    m_VertexPool.clear();
}

const SRendererAPIOps* CSurfaceManager::GetBackEnd() const
{
    if (m_NullDevice)
        return nullptr;
    if (m_Ops != nullptr)
        return m_Ops;
    return g_RendererAPI != nullptr ? g_RendererAPI->m_Ops : nullptr;
}

// ---- surface list

SListNode* CSurfaceManager::AllocNode()
{
    if (m_FreeNodes == nullptr) {
        SNodeBlock* block = new (std::nothrow) SNodeBlock;
        if (block == nullptr)
            return nullptr;
        m_NodeBlocks.push_back(block);
        for (uint32_t i = NODES_PER_BLOCK; i > 0; --i) {
            block->m_Nodes[i - 1].m_Next = m_FreeNodes;
            m_FreeNodes = &block->m_Nodes[i - 1];
        }
    }
    SListNode* n = m_FreeNodes;
    m_FreeNodes = n->m_Next;
    return n;
}

void CSurfaceManager::LinkSurface(CSurface* surface)
{
    std::lock_guard<std::recursive_mutex> lock(m_ListLock);
    SListNode* n = AllocNode();
    surface->m_ListNode = n;
    if (n == nullptr)
        return;
    n->m_Surface = surface;
    n->m_Next = nullptr;
    n->m_Prev = m_Last;
    if (m_Last != nullptr)
        m_Last->m_Next = n;
    else
        m_First = n;
    m_Last = n;
    ++m_SurfaceCount;
}

void CSurfaceManager::UnlinkSurface(CSurface* surface)
{
    std::lock_guard<std::recursive_mutex> lock(m_ListLock);
    SListNode* n = surface->m_ListNode;
    if (n == nullptr)
        return;
    (n->m_Prev != nullptr ? n->m_Prev->m_Next : m_First) = n->m_Next;
    (n->m_Next != nullptr ? n->m_Next->m_Prev : m_Last) = n->m_Prev;
    n->m_Next = m_FreeNodes;
    m_FreeNodes = n;
    surface->m_ListNode = nullptr;
    --m_SurfaceCount;
    if (m_SurfaceCount == 0 && m_NodeBlocks.size() > 1) {
        // An empty list keeps only its newest block.
        SNodeBlock* newest = m_NodeBlocks.back();
        for (size_t i = 0; i + 1 < m_NodeBlocks.size(); ++i)
            delete m_NodeBlocks[i];
        m_NodeBlocks.assign(1, newest);
        m_FreeNodes = nullptr;
        for (uint32_t i = NODES_PER_BLOCK; i > 0; --i) {
            newest->m_Nodes[i - 1].m_Next = m_FreeNodes;
            m_FreeNodes = &newest->m_Nodes[i - 1];
        }
    }
}

std::vector<CSurface*> CSurfaceManager::GetSurfaces() const
{
    std::vector<CSurface*> out;
    for (const SListNode* n = m_First; n != nullptr; n = n->m_Next)
        out.push_back(n->m_Surface);
    return out;
}

void CSurfaceManager::CompactSurfaceLists()
{
    std::lock_guard<std::recursive_mutex> lock(m_ListLock);
    std::vector<CSurface*> order = GetSurfaces();
    std::vector<SNodeBlock*> old;
    old.swap(m_NodeBlocks);
    m_First = m_Last = m_FreeNodes = nullptr;
    m_SurfaceCount = 0;
    for (CSurface* s : order)
        LinkSurface(s);
    for (SNodeBlock* b : old)
        delete b;
}

// ---- declarations

SVertexDeclaration* CSurfaceManager::GetVertexDeclaration(const SSurfaceElement* elements, uint32_t count)
{
    SVertexDeclaration table;
    for (SDeclElement& e : table.m_Elements)
        e = SDeclElement{32, EVertexUsage::NONE, 0, 0, 0, 0};
    uint32_t used = 0;
    for (; used < count && used < 16; ++used) {
        const uint32_t d = elements[used].m_Desc;
        if (d & FVertexElement::SYSTEM_ONLY)
            break;
        table.m_Elements[used] = SDeclElement{VertexDesc::Type(d),
                                              VertexDesc::Usage(d),
                                              static_cast<uint8_t>(VertexDesc::UsageIndex(d)),
                                              static_cast<uint8_t>(VertexDesc::Stream(d) & 0x1F),
                                              elements[used].m_Offset,
                                              static_cast<uint8_t>((d & FVertexElement::PER_INSTANCE) ? 1 : 0)};
    }
    table.m_Used = used;
    SVertexDeclaration* decl = nullptr;
    for (SVertexDeclaration& d : m_Declarations)
        if (d.m_Used == used && std::memcmp(d.m_Elements, table.m_Elements, used * sizeof(SDeclElement)) == 0) {
            ++d.m_RefCount;
            decl = &d;
            break;
        }
    if (decl == nullptr) {
        const SRendererAPIOps* ops = GetBackEnd();
        RVertexLayout* handle = ops != nullptr ? ops->RCreateVertexLayout(table.m_Elements, count) : nullptr;
        if (handle == nullptr)
            return nullptr;
        decl = &m_Declarations.push_back(table);
        decl->m_RefCount = 1;
        decl->m_Handle = handle;
    }
    // Byte offsets of the usages inside the draw-stream vertex.
    uint32_t first = count;
    for (uint32_t i = 0; i < count; ++i)
        if (elements[i].m_Desc & FVertexElement::DRAW_STREAM) {
            first = i;
            break;
        }
    if (first < count) {
        std::memset(decl->m_DrawStreamOffsets, elements[first].m_Stride, sizeof(decl->m_DrawStreamOffsets));
        for (uint32_t i = first; i < count; ++i) {
            const uint32_t d = elements[i].m_Desc;
            if (!(d & FVertexElement::DRAW_STREAM))
                continue;
            const uint32_t index = VertexDesc::UsageIndex(d);
            int32_t slot = -1;
            switch (VertexDesc::Usage(d)) {
            case EVertexUsage::POSITION: slot = 0; break;
            case EVertexUsage::NORMAL: slot = 1; break;
            case EVertexUsage::TANGENT: slot = 2; break;
            case EVertexUsage::TEXCOORD: slot = index < 8 ? int32_t(3 + index) : -1; break;
            case EVertexUsage::COLOR: slot = index < 5 ? int32_t(11 + index) : -1; break;
            default: break;
            }
            if (slot >= 0)
                decl->m_DrawStreamOffsets[slot] = elements[i].m_Offset;
        }
    }
    return decl;
}

void CSurfaceManager::ReleaseVertexDeclaration(SVertexDeclaration* declaration)
{
    if (declaration == nullptr || declaration->m_RefCount == 0 || --declaration->m_RefCount != 0)
        return;
    const SRendererAPIOps* ops = GetBackEnd();
    if (ops != nullptr && declaration->m_Handle != nullptr)
        ops->RReleaseVertexLayout(&declaration->m_Handle);
    for (auto it = m_Declarations.begin(); it != m_Declarations.end(); ++it)
        if (&*it == declaration) {
            m_Declarations.erase(it);
            break;
        }
}

// ---- pools

void CSurfaceManager::TakeRegion(ksl::list<SPoolBlock>& pool, RGeometryBuffer* buffer, uint32_t capacity,
                                 uint32_t request, RGeometryBuffer** handle, uint32_t* offset)
{
    SPoolBlock& b = pool.push_back(SPoolBlock{buffer, capacity, capacity, 0});
    *offset = b.m_Capacity - b.m_Remaining;
    b.m_Remaining -= request;
    *handle = b.m_Buffer;
}

void CSurfaceManager::GetVertexBuffer(RGeometryBuffer** handle, uint32_t* offset, uint32_t size)
{
    CSurfaceRendererLock lock("CSurfaceManager::GetVertexBuffer");
    std::lock_guard<std::recursive_mutex> list(m_ListLock);
    *handle = nullptr;
    *offset = 0;
    const uint64_t request = RoundUp(size, 16);
    const SRendererAPIOps* ops = GetBackEnd();
    if (ops == nullptr || request > UINT32_MAX) {
        if (request > UINT32_MAX)
            VarLog("ERRR", "CSurfaceManager::GetVertexBuffer: a region of %u bytes is refused\n", size);
        return;
    }
    for (SPoolBlock& b : m_VertexPool)
        if (b.m_Remaining >= request) {
            *offset = b.m_Capacity - b.m_Remaining;
            b.m_Remaining -= static_cast<uint32_t>(request);
            *handle = b.m_Buffer;
            return;
        }
    const uint32_t capacity = std::max(static_cast<uint32_t>(request), VERTEX_BLOCK_SIZE);
    RGeometryBuffer* buffer = ops->RCreateVertexBuffer(capacity, 0, 0, 63, "VB");
    if (buffer == nullptr)
        return;
    TakeRegion(m_VertexPool, buffer, capacity, static_cast<uint32_t>(request), handle, offset);
}

void CSurfaceManager::GetIndexBuffer(RGeometryBuffer** handle, uint32_t* offset, uint32_t size)
{
    std::lock_guard<std::recursive_mutex> list(m_ListLock);
    *handle = nullptr;
    *offset = 0;
    const SRendererAPIOps* ops = GetBackEnd();
    if (ops == nullptr)
        return;
    for (SPoolBlock& b : m_IndexPool)
        if (b.m_Remaining >= size) {
            *offset = b.m_Capacity - b.m_Remaining;
            b.m_Remaining -= size;
            *handle = b.m_Buffer;
            return;
        }
    const uint32_t capacity = std::max(size, INDEX_BLOCK_SIZE);
    RGeometryBuffer* buffer = ops->RCreateIndexBuffer(capacity, 0, 63, "IB");
    if (buffer == nullptr)
        return;
    TakeRegion(m_IndexPool, buffer, capacity, size, handle, offset);
}

bool CSurfaceManager::GiveBack(ksl::list<SPoolBlock>& pool, RGeometryBuffer* handle, uint64_t size, bool vertex)
{
    std::lock_guard<std::recursive_mutex> list(m_ListLock);
    if (handle == nullptr)
        return false;
    for (auto it = pool.begin(); it != pool.end(); ++it) {
        SPoolBlock& b = *it;
        if (b.m_Buffer != handle)
            continue;
        // More than was handed out would wrap the count: the block goes once everything is back.
        const uint64_t back = std::min<uint64_t>(uint64_t(b.m_GivenBack) + size, b.m_Capacity);
        b.m_GivenBack = static_cast<uint32_t>(back);
        if (uint64_t(b.m_GivenBack) + b.m_Remaining >= b.m_Capacity) {
            if (const SRendererAPIOps* ops = GetBackEnd()) {
                if (vertex)
                    ops->RReleaseVertexBuffer(&b.m_Buffer);
                else
                    ops->RReleaseIndexBuffer(&b.m_Buffer);
            }
            pool.erase(it);
        }
        return true;
    }
    return false;
}

bool CSurfaceManager::ReleaseVertexBuffer(RGeometryBuffer* handle, uint32_t size)
{
    CSurfaceRendererLock lock("CSurfaceManager::ReleaseVertexBuffer");
    return GiveBack(m_VertexPool, handle, RoundUp(size, 16), true);
}

bool CSurfaceManager::ReleaseIndexBuffer(RGeometryBuffer* handle, uint32_t size)
{
    CSurfaceRendererLock lock("CSurfaceManager::ReleaseIndexBuffer");
    return GiveBack(m_IndexPool, handle, size, false);
}

bool CSurfaceManager::RegisterBuffer(bool vertex, const void* data, uint32_t size, RGeometryBuffer** handle,
                                     uint32_t* offset)
{
    if (vertex)
        GetVertexBuffer(handle, offset, size);
    else
        GetIndexBuffer(handle, offset, size);
    const SRendererAPIOps* ops = GetBackEnd();
    if (*handle == nullptr || ops == nullptr)
        return false;
    void* p = (vertex ? ops->RLockVertexBuffer : ops->RLockIndexBuffer)(*handle, *offset, size, 0);
    if (p == nullptr) {
        // The region goes back: a failed registration leaves nothing taken.
        if (vertex)
            ReleaseVertexBuffer(*handle, size);
        else
            ReleaseIndexBuffer(*handle, size);
        *handle = nullptr;
        *offset = 0;
        return false;
    }
    if (data != nullptr && size != 0)
        std::memcpy(p, data, size);
    (vertex ? ops->RUnlockVertexBuffer : ops->RUnlockIndexBuffer)(*handle, p);
    return true;
}

bool CSurfaceManager::RegisterVertexBuffer(const void* data, uint32_t size, RGeometryBuffer** handle, uint32_t* offset)
{
    CSurfaceRendererLock lock("CSurfaceManager::RegisterVertexBuffer");
    return RegisterBuffer(true, data, size, handle, offset);
}

bool CSurfaceManager::RegisterIndexBuffer(const void* data, uint32_t size, RGeometryBuffer** handle, uint32_t* offset)
{
    CSurfaceRendererLock lock("CSurfaceManager::RegisterIndexBuffer");
    return RegisterBuffer(false, data, size, handle, offset);
}

void CSurfaceManager::AddVertexBufferBlock(RGeometryBuffer* handle, uint32_t size)
{
    std::lock_guard<std::recursive_mutex> list(m_ListLock);
    m_VertexPool.push_back(SPoolBlock{handle, size, 0, 0});
}

void CSurfaceManager::AddIndexBufferBlock(RGeometryBuffer* handle, uint32_t size)
{
    std::lock_guard<std::recursive_mutex> list(m_ListLock);
    m_IndexPool.push_back(SPoolBlock{handle, size, 0, 0});
}

namespace {
void Unregister(ksl::list<CSurfaceManager::SPoolBlock>& pool, RGeometryBuffer* handle)
{
    for (auto it = pool.begin(); it != pool.end(); ++it)
        if (it->m_Buffer == handle) {
            pool.erase(it);
            return;
        }
}
} // namespace

void CSurfaceManager::UnregisterVertexBuffer(RGeometryBuffer* handle)
{
    std::lock_guard<std::recursive_mutex> list(m_ListLock);
    Unregister(m_VertexPool, handle);
}

void CSurfaceManager::UnregisterIndexBuffer(RGeometryBuffer* handle)
{
    std::lock_guard<std::recursive_mutex> list(m_ListLock);
    Unregister(m_IndexPool, handle);
}

// ---- surfaces

CSurface* CSurfaceManager::CreateSurface(int32_t category, const char* name, const uint32_t* descriptors,
                                         uint8_t elementCount, uint32_t vertexCount, const uint32_t* indexCounts,
                                         int32_t rangeCount, uint32_t flags)
{
    if (elementCount > CSurface::MAX_ELEMENTS || (descriptors == nullptr && elementCount != 0) ||
        (indexCounts == nullptr && rangeCount > 0)) {
        VarLog("ERRR", "CSurfaceManager::CreateSurface: bad arguments for '%s' (%u elements)\n",
               name != nullptr ? name : "", elementCount);
        return nullptr;
    }
    for (uint32_t i = 0; i < elementCount; ++i)
        if (!DescriptorIsValid(descriptors[i])) {
            VarLog("ERRR", "CSurfaceManager::CreateSurface: element %u of '%s' has a bad descriptor 0x%08X\n", i,
                   name != nullptr ? name : "", descriptors[i]);
            return nullptr;
        }

    CSurfaceRendererLock lock("CSurfaceManager::CreateSurface");
    void* memory =
        ::operator new(sizeof(CSurface) + elementCount * sizeof(SSurfaceElement), std::align_val_t(16), std::nothrow);
    if (memory == nullptr)
        return nullptr;
    CSurface* s = new (memory) CSurface;
    s->m_Node.m_Owner = s;
    s->m_Manager = this;
    s->m_Elements = reinterpret_cast<SSurfaceElement*>(static_cast<uint8_t*>(memory) + sizeof(CSurface));
    for (uint32_t i = 0; i < elementCount; ++i)
        new (&s->m_Elements[i]) SSurfaceElement;
    LinkSurface(s);
    s->m_Flags = flags;
    s->m_ElementCount = elementCount;
    s->m_VertexCount = vertexCount;
    auto fail = [&](CSurface* surface) {
        ReleaseSurface(&surface, false);
        return nullptr;
    };

    // Normalise the descriptors.
    SSurfaceElement* e = s->m_Elements;
    int32_t largest = -1;
    int32_t notGiven = 0;
    for (uint32_t i = 0; i < elementCount; ++i) {
        uint32_t d = descriptors[i];
        if (vertexCount == 0 && !(flags & FSurface::EXTERNAL_VERTICES))
            d = (d & ~FVertexElement::BEHAVIOUR_BITS) | FVertexElement::DYNAMIC;
        if (d & FVertexElement::INSTANCE_STREAM) {
            d |= FVertexElement::PRIVATE_BUFFER;
            s->m_Flags |= FSurface::HAS_INSTANCE_STREAMS;
        }
        if (d & FVertexElement::SYSTEM_ONLY) {
            d &= ~(FVertexElement::DYNAMIC | FVertexElement::PRIVATE_BUFFER | FVertexElement::INSTANCE_STREAM);
            d = VertexDesc::WithStream(d | FVertexElement::SYSTEM_COPY, VertexDesc::STREAM_PARKED);
        }
        if ((d & FVertexElement::DYNAMIC) && !(d & FVertexElement::PRIVATE_BUFFER)) {
            d = (d | FVertexElement::DRAW_STREAM) & ~FVertexElement::SYSTEM_COPY;
            d = VertexDesc::WithStream(d, VertexDesc::STREAM_PARKED);
        }
        const uint32_t field = (d >> 16) & 0x1F;
        if (i > 0 && field != 31 && field == ((e[i - 1].m_Desc >> 16) & 0x1F))
            d = (d & ~FVertexElement::BEHAVIOUR_BITS) | (e[i - 1].m_Desc & FVertexElement::BEHAVIOUR_BITS);
        const int32_t stream = VertexDesc::Stream(d);
        if (stream == VertexDesc::STREAM_NOT_GIVEN)
            ++notGiven;
        else if (stream >= 0)
            largest = std::max(largest, stream);
        e[i].m_Desc = d;
    }
    // Final stream numbers.
    int32_t next = 0;
    for (uint32_t i = 0; i < elementCount; ++i) {
        const uint32_t d = e[i].m_Desc;
        int32_t stream;
        if (d & FVertexElement::DRAW_STREAM)
            stream = notGiven + largest + 1;
        else if (d & FVertexElement::SYSTEM_ONLY)
            stream = 16;
        else if (VertexDesc::Stream(d) == VertexDesc::STREAM_NOT_GIVEN)
            stream = next++;
        else
            stream = VertexDesc::Stream(d) + notGiven;
        if (!(d & FVertexElement::SYSTEM_ONLY) && stream > 15) {
            VarLog("ERRR", "CSurfaceManager::CreateSurface: '%s' needs stream %i (at most 15)\n",
                   name != nullptr ? name : "", stream);
            return fail(s);
        }
        e[i].m_Desc = VertexDesc::WithStream(d, stream);
    }
    CSurface::SortElements(e, elementCount);

    // Stream layout.
    for (uint32_t i = 0; i < elementCount;) {
        if (e[i].m_Desc & FVertexElement::SYSTEM_ONLY) {
            e[i].m_Stride = static_cast<uint8_t>(GetDeclTypeSize(VertexDesc::Type(e[i].m_Desc)));
            e[i].m_NextStream = static_cast<uint8_t>(i + 1);
            ++i;
            continue;
        }
        const uint32_t stream = (e[i].m_Desc >> 16) & 0x1F;
        uint32_t end = i;
        uint32_t offset = 0;
        while (end < elementCount && ((e[end].m_Desc >> 16) & 0x1F) == stream &&
               !(e[end].m_Desc & FVertexElement::SYSTEM_ONLY)) {
            e[end].m_Offset = static_cast<uint8_t>(offset);
            offset += GetDeclTypeSize(VertexDesc::Type(e[end].m_Desc));
            ++end;
        }
        if (offset > 255) {
            VarLog("ERRR", "CSurfaceManager::CreateSurface: a stream of '%s' is %u bytes wide (at most 255)\n",
                   name != nullptr ? name : "", offset);
            return fail(s);
        }
        e[i].m_Stride = static_cast<uint8_t>(offset);
        e[i].m_NextStream = static_cast<uint8_t>(end);
        i = end;
    }
    for (uint32_t h = 0; h < elementCount; h = e[h].m_NextStream)
        if (e[h].m_Desc & FVertexElement::DRAW_STREAM) {
            s->m_DrawStreamStride = e[h].m_Stride;
            break;
        }
    if (m_NullDevice)
        return s;

    s->m_Declaration = GetVertexDeclaration(e, elementCount);
    if (s->m_Declaration == nullptr)
        return fail(s);
    const uint32_t platform = g_Renderer != nullptr ? g_Renderer->GetFeatureLevelKind() : 0;
    const bool basePlatform = platform == 1 || platform == 2 || platform == 3 || (platform >= 6 && platform <= 9);
    if ((flags & FSurface::BASE_DECLARATION) && basePlatform) {
        SSurfaceElement copy[CSurface::MAX_ELEMENTS];
        uint32_t n = 0;
        for (uint32_t i = 0; i < elementCount && !(e[i].m_Desc & FVertexElement::SYSTEM_ONLY); ++i)
            if (!(e[i].m_Desc & FVertexElement::DRAW_STREAM))
                copy[n++] = e[i];
        s->m_BaseDeclaration = GetVertexDeclaration(copy, n);
        if (s->m_BaseDeclaration == nullptr)
            return fail(s);
    }
    else {
        s->m_BaseDeclaration = s->m_Declaration;
        ++s->m_Declaration->m_RefCount;
    }

    const SRendererAPIOps* ops = GetBackEnd();
    const uint64_t rounded = RoundUp(vertexCount, 4);
    uint64_t pooled = 0;
    if (!(flags & FSurface::EXTERNAL_VERTICES)) {
        for (uint32_t i = 0; i < elementCount; ++i) {
            const uint32_t d = e[i].m_Desc;
            if (d & (FVertexElement::INSTANCE_STREAM | FVertexElement::DRAW_STREAM))
                continue;
            if (!IsHead(s, i)) {
                e[i].m_Buffer = e[i - 1].m_Buffer;
                e[i].m_SystemCopy = e[i - 1].m_SystemCopy;
                e[i].m_BufferOffset = e[i - 1].m_BufferOffset;
                continue;
            }
            const uint64_t size = uint64_t(e[i].m_Stride) * rounded;
            if (size > UINT32_MAX) {
                VarLog("ERRR", "CSurfaceManager::CreateSurface: a stream of '%s' would need %llu bytes\n",
                       name != nullptr ? name : "", static_cast<unsigned long long>(size));
                return fail(s);
            }
            if (d & FVertexElement::PRIVATE_BUFFER) {
                if (!(d & FVertexElement::NO_BUFFER)) {
                    e[i].m_Buffer = ops != nullptr ? ops->RCreateVertexBuffer(static_cast<uint32_t>(size),
                                                                              (d & FVertexElement::DYNAMIC) ? 1 : 0, 0,
                                                                              static_cast<uint32_t>(category), name)
                                                   : nullptr;
                    e[i].m_BufferOffset = 0;
                    if (e[i].m_Buffer == nullptr) {
                        VarLog("CLOG", "ERROR: Create private dynamic VB (of size %u bytes) failed!\n",
                               static_cast<uint32_t>(size));
                        return fail(s);
                    }
                }
            }
            else if (!(d & FVertexElement::SYSTEM_ONLY)) {
                pooled += size;
            }
            if ((d & (FVertexElement::SYSTEM_COPY | FVertexElement::SYSTEM_ONLY)) &&
                !(d & FVertexElement::EXTERNAL_BUFFER) && size != 0) {
                e[i].m_SystemCopy = AllocSystemCopy(size);
                if (e[i].m_SystemCopy == nullptr)
                    return fail(s);
            }
        }
    }
    if (s->m_DrawStreamStride > 0)
        s->m_Flags |= FSurface::HAS_DRAW_STREAM;
    if (pooled > UINT32_MAX) {
        VarLog("ERRR", "CSurfaceManager::CreateSurface: '%s' would need %llu pooled bytes\n",
               name != nullptr ? name : "", static_cast<unsigned long long>(pooled));
        return fail(s);
    }
    if (pooled > 0 && !(flags & FSurface::EXTERNAL_BUFFERS)) {
        RGeometryBuffer* handle = nullptr;
        uint32_t offset = 0;
        GetVertexBuffer(&handle, &offset, static_cast<uint32_t>(pooled));
        if (handle == nullptr)
            return fail(s);
        s->m_PooledBytes = static_cast<uint32_t>(pooled);
        uint64_t running = offset;
        for (uint32_t i = 0; i < elementCount; ++i) {
            const uint32_t d = e[i].m_Desc;
            if (d & (FVertexElement::DYNAMIC | FVertexElement::SYSTEM_ONLY | FVertexElement::PRIVATE_BUFFER))
                continue;
            if (IsHead(s, i)) {
                e[i].m_Buffer = handle;
                e[i].m_BufferOffset = static_cast<uint32_t>(running);
                running += uint64_t(e[i].m_Stride) * rounded;
            }
            else {
                e[i].m_Buffer = e[i - 1].m_Buffer;
                e[i].m_BufferOffset = e[i - 1].m_BufferOffset;
            }
        }
    }
    if (rangeCount >= 1 && !(flags & FSurface::NO_INDEX_RANGES)) {
        uint64_t total = 0;
        for (int32_t k = 0; k < rangeCount; ++k)
            total += indexCounts[k];
        if (2 * total > UINT32_MAX || rangeCount > 0xFFFF) {
            VarLog("ERRR", "CSurfaceManager::CreateSurface: '%s' asks for %llu indices in %i ranges\n",
                   name != nullptr ? name : "", static_cast<unsigned long long>(total), rangeCount);
            return fail(s);
        }
        s->m_Ranges = new (std::nothrow) SIndexRange[static_cast<size_t>(rangeCount)];
        if (s->m_Ranges == nullptr)
            return fail(s);
        s->m_RangeCount = static_cast<uint16_t>(rangeCount);
        uint32_t first = 0;
        for (int32_t k = 0; k < rangeCount; ++k) {
            s->m_Ranges[k].m_First = first;
            s->m_Ranges[k].m_Count = indexCounts[k];
            first += indexCounts[k];
        }
        s->m_IndexCount = static_cast<uint32_t>(total);
        if (!(flags & FSurface::EXTERNAL_BUFFERS) && total > 0) {
            GetIndexBuffer(&s->m_IndexBuffer, &s->m_IndexOffset, static_cast<uint32_t>(2 * total));
            if (s->m_IndexBuffer == nullptr)
                return fail(s);
            for (int32_t k = 0; k < rangeCount; ++k) {
                s->m_Ranges[k].m_Buffer = s->m_IndexBuffer;
                s->m_Ranges[k].m_First += s->m_IndexOffset / 2;
            }
        }
    }
    return s;
}

bool CSurfaceManager::CreateSurfaceGetMaterials(int32_t, const char*, CSurface** surface, IMaterial** material,
                                                const char*)
{
    // No material manager loads materials yet: the material is missing, and
    // a missing material makes no surface.
    if (surface != nullptr)
        *surface = nullptr;
    if (material != nullptr)
        *material = nullptr;
    return true;
}

bool CSurfaceManager::CreateSurfaceFromBuffers(int32_t category, const char* name, SSurfaceBuffersDesc& desc)
{
    if (desc.m_ElementCount > CSurface::MAX_ELEMENTS) {
        VarLog("ERRR", "CSurfaceManager::CreateSurfaceFromBuffers: %u elements (at most 16)\n", desc.m_ElementCount);
        desc.m_Surface = nullptr;
        return false;
    }
    CSurface* s = CreateSurface(category, name, desc.m_Elements, static_cast<uint8_t>(desc.m_ElementCount),
                                desc.m_VertexCount, desc.m_IndexCounts, static_cast<int32_t>(desc.m_RangeCount),
                                desc.m_Flags | FSurface::EXTERNAL_BUFFERS);
    desc.m_Surface = s;
    if (s == nullptr)
        return false;
    s->m_Bands = desc.m_Bands;
    if (!(s->m_Flags & FSurface::NO_INDEX_RANGES)) {
        s->m_IndexBuffer = desc.m_IndexBuffer;
        s->m_IndexOffset = desc.m_IndexOffset;
        for (uint32_t k = 0; k < s->m_RangeCount; ++k) {
            s->m_Ranges[k].m_Buffer = desc.m_IndexBuffer;
            s->m_Ranges[k].m_First += desc.m_IndexOffset / 2;
        }
    }
    for (uint32_t i = 0; i < s->m_ElementCount; ++i) {
        SSurfaceElement& e = s->m_Elements[i];
        if (!(e.m_Desc & FVertexElement::EXTERNAL_BUFFER))
            continue;
        const int32_t stream = VertexDesc::Stream(e.m_Desc);
        if (stream < 0 || stream > 3) {
            VarLog("ERRR",
                   "CSurfaceManager::CreateSurfaceFromBuffers: '%s' has stream %i (prepared buffers hold 0-3)\n",
                   name != nullptr ? name : "", stream);
            continue;
        }
        e.m_Buffer = desc.m_VertexBuffer;
        e.m_BufferOffset = desc.m_StreamOffsets[stream] + e.m_Offset;
        if (IsHead(s, i) && e.m_SystemCopy != nullptr)
            FreeSystemCopy(e.m_SystemCopy);
        e.m_SystemCopy = static_cast<uint8_t*>(desc.m_SystemData[i]);
    }
    if (desc.m_BaseVertex != 0) {
        if (desc.m_BaseVertex > 0) {
            s->m_BaseVertex = static_cast<uint32_t>(desc.m_BaseVertex);
        }
        else {
            uint32_t summed = 0;
            for (uint32_t h = 0; h < s->m_ElementCount; h = s->m_Elements[h].m_NextStream)
                if (!(s->m_Elements[h].m_Desc & FVertexElement::DRAW_STREAM))
                    summed += s->m_Elements[h].m_Stride;
            s->m_SummedStride = summed;
            const uint32_t bytes = static_cast<uint32_t>(desc.m_BaseVertex) & 0x7FFFFFFFu;
            s->m_BaseVertex = summed != 0 ? bytes / summed : 0;
            s->m_Buffer = desc.m_VertexBuffer;
        }
    }
    return true;
}

CSurface* CSurfaceManager::CreateInstance(CSurface* surface)
{
    if (surface == nullptr)
        return nullptr;
    surface->m_RefCount.fetch_add(1);
    if (!(surface->m_Flags & FSurface::HAS_INSTANCE_STREAMS))
        return surface;
    CSurfaceRendererLock lock("CSurfaceManager::CreateInstance");
    const uint32_t n = surface->m_ElementCount;
    void* memory = ::operator new(sizeof(CSurface) + n * sizeof(SSurfaceElement), std::align_val_t(16), std::nothrow);
    if (memory == nullptr) {
        CSurface* parent = surface;
        ReleaseSurface(&parent, false);
        return nullptr;
    }
    CSurface* s = new (memory) CSurface;
    s->m_Node.m_Owner = s;
    s->m_Manager = this;
    s->m_Elements = reinterpret_cast<SSurfaceElement*>(static_cast<uint8_t*>(memory) + sizeof(CSurface));
    for (uint32_t i = 0; i < n; ++i)
        new (&s->m_Elements[i]) SSurfaceElement(surface->m_Elements[i]);
    s->m_Declaration = surface->m_Declaration;
    s->m_BaseDeclaration = surface->m_BaseDeclaration;
    s->m_IndexBuffer = surface->m_IndexBuffer;
    s->m_IndexOffset = surface->m_IndexOffset;
    s->m_Ranges = surface->m_Ranges;
    s->m_RangeCount = surface->m_RangeCount;
    s->m_ElementCount = surface->m_ElementCount;
    s->m_DrawStreamStride = surface->m_DrawStreamStride;
    s->m_VertexCount = surface->m_VertexCount;
    s->m_BaseVertex = surface->m_BaseVertex;
    s->m_SummedStride = surface->m_SummedStride;
    s->m_Buffer = surface->m_Buffer;
    s->m_IndexCount = surface->m_IndexCount;
    s->m_PooledBytes = surface->m_PooledBytes;
    s->m_Flags = surface->m_Flags;
    s->m_Bands = surface->m_Bands;
    s->m_Parent = surface;
    LinkSurface(s);
    return s;
}

void CSurfaceManager::CreateInstanceStreams(CSurface* instance, const char* name)
{
    if (instance == nullptr || m_NullDevice || (instance->m_Flags & FSurface::INSTANCE_STREAMS_CREATED))
        return;
    CSurfaceRendererLock lock("CSurfaceManager::CreateInstanceStreams");
    const SRendererAPIOps* ops = GetBackEnd();
    const uint64_t rounded = RoundUp(instance->m_VertexCount, 4);
    SSurfaceElement* e = instance->m_Elements;
    for (uint32_t h = 0; h < instance->m_ElementCount; h = e[h].m_NextStream) {
        const uint32_t d = e[h].m_Desc;
        if (!(d & FVertexElement::INSTANCE_STREAM) || (d & FVertexElement::DRAW_STREAM))
            continue;
        const uint64_t size = uint64_t(e[h].m_Stride) * rounded;
        e[h].m_Buffer = nullptr;
        e[h].m_SystemCopy = nullptr;
        e[h].m_BufferOffset = 0;
        if (size > UINT32_MAX) {
            VarLog("ERRR", "CSurfaceManager::CreateInstanceStreams: a stream of %llu bytes is refused\n",
                   static_cast<unsigned long long>(size));
        }
        else {
            if (ops != nullptr)
                e[h].m_Buffer = ops->RCreateVertexBuffer(
                    static_cast<uint32_t>(size), (d & FVertexElement::DYNAMIC) ? 1 : 0, 0, INSTANCE_CATEGORY, name);
            if (d & (FVertexElement::SYSTEM_COPY | FVertexElement::SYSTEM_ONLY))
                e[h].m_SystemCopy = AllocSystemCopy(size);
        }
        // The other elements of the stream share the head's buffer.
        for (uint32_t i = h + 1; i < e[h].m_NextStream && i < instance->m_ElementCount; ++i) {
            e[i].m_Buffer = e[h].m_Buffer;
            e[i].m_SystemCopy = e[h].m_SystemCopy;
            e[i].m_BufferOffset = 0;
        }
        if (e[h].m_NextStream <= h)
            break;
    }
    instance->m_Flags |= FSurface::INSTANCE_STREAMS_CREATED;
}

void CSurfaceManager::ReleaseSurface(CSurface** surfacePtr, bool keepBuffers)
{
    if (surfacePtr == nullptr)
        return;
    CSurface* s = *surfacePtr;
    *surfacePtr = nullptr;
    if (s == nullptr || s->m_RefCount.fetch_sub(1) - 1 > 0)
        return;
    CSurfaceRendererLock lock(nullptr);
    const SRendererAPIOps* ops = GetBackEnd();
    SSurfaceElement* e = s->m_Elements;
    if (s->m_Parent != nullptr) {
        if (s->m_Flags & FSurface::INSTANCE_STREAMS_CREATED) {
            for (uint32_t i = 0; i < s->m_ElementCount; ++i) {
                const uint32_t d = e[i].m_Desc;
                if ((d & FVertexElement::DRAW_STREAM) || !(d & FVertexElement::INSTANCE_STREAM))
                    continue;
                if (IsHead(s, i)) {
                    if (e[i].m_Buffer != nullptr && ops != nullptr)
                        ops->RReleaseVertexBuffer(&e[i].m_Buffer);
                    FreeSystemCopy(e[i].m_SystemCopy);
                }
                e[i].m_SystemCopy = nullptr;
            }
        }
        CSurface* parent = s->m_Parent;
        ReleaseSurface(&parent, false);
    }
    else {
        bool pooledDone = false;
        for (uint32_t i = 0; i < s->m_ElementCount; ++i) {
            const uint32_t d = e[i].m_Desc;
            if (d & FVertexElement::DRAW_STREAM)
                continue;
            const bool head = IsHead(s, i);
            if (d & FVertexElement::NO_BUFFER) {
                // Nothing else would ever free such a copy.
                if (head && !keepBuffers && !(d & FVertexElement::EXTERNAL_BUFFER))
                    FreeSystemCopy(e[i].m_SystemCopy);
                e[i].m_SystemCopy = nullptr;
                continue;
            }
            // A prepared buffer's system data belongs to its caller.
            if (keepBuffers || !head || (d & FVertexElement::EXTERNAL_BUFFER))
                e[i].m_SystemCopy = nullptr;
            if (head && (d & (FVertexElement::PRIVATE_BUFFER | FVertexElement::DYNAMIC))) {
                if (e[i].m_Buffer != nullptr && ops != nullptr)
                    ops->RReleaseVertexBuffer(&e[i].m_Buffer);
                e[i].m_Buffer = nullptr;
            }
            else if (head && !(d & FVertexElement::SYSTEM_ONLY)) {
                if (!pooledDone && !(s->m_Flags & (FSurface::EXTERNAL_BUFFERS | FSurface::EXTERNAL_VERTICES)) &&
                    !(d & FVertexElement::EXTERNAL_BUFFER) && e[i].m_Buffer != nullptr)
                    ReleaseVertexBuffer(e[i].m_Buffer, s->m_PooledBytes);
                pooledDone = true;
                e[i].m_Buffer = nullptr;
            }
            if (head) {
                FreeSystemCopy(e[i].m_SystemCopy);
                e[i].m_SystemCopy = nullptr;
            }
        }
        {
            std::lock_guard<std::recursive_mutex> list(m_ListLock);
            ReleaseVertexDeclaration(s->m_BaseDeclaration);
            ReleaseVertexDeclaration(s->m_Declaration);
        }
        if (!keepBuffers) {
            if (s->m_IndexBuffer != nullptr && !(s->m_Flags & (FSurface::EXTERNAL_BUFFERS | FSurface::NO_INDEX_RANGES)))
                ReleaseIndexBuffer(s->m_IndexBuffer, 2 * s->m_IndexCount);
            s->m_IndexBuffer = nullptr;
        }
        if (!(s->m_Flags & FSurface::NO_INDEX_RANGES))
            delete[] s->m_Ranges;
        s->m_Ranges = nullptr;
    }
    UnlinkSurface(s);
    for (uint32_t i = 0; i < s->m_ElementCount; ++i)
        e[i].~SSurfaceElement();
    s->~CSurface();
    ::operator delete(static_cast<void*>(s), std::align_val_t(16));
}

// ---- device loss

void CSurfaceManager::ReleaseDeviceBuffers()
{
    const SRendererAPIOps* ops = GetBackEnd();
    if (ops == nullptr)
        return;
    for (CSurface* s : GetSurfaces()) {
        SSurfaceElement* e = s->m_Elements;
        for (uint32_t h = 0; h < s->m_ElementCount; h = e[h].m_NextStream) {
            const uint32_t d = e[h].m_Desc;
            if ((d & FVertexElement::DYNAMIC) && !(d & FVertexElement::DRAW_STREAM) && e[h].m_Buffer != nullptr) {
                ops->RReleaseVertexBuffer(&e[h].m_Buffer);
                e[h].m_Buffer = nullptr;
            }
            if (e[h].m_NextStream <= h)
                break;
        }
    }
}

void CSurfaceManager::RecreateDeviceBuffers()
{
    const SRendererAPIOps* ops = GetBackEnd();
    if (ops == nullptr)
        return;
    for (CSurface* s : GetSurfaces()) {
        SSurfaceElement* e = s->m_Elements;
        const uint64_t rounded = RoundUp(s->m_VertexCount, 4);
        for (uint32_t h = 0; h < s->m_ElementCount; h = e[h].m_NextStream) {
            const uint32_t d = e[h].m_Desc;
            if ((d & FVertexElement::DYNAMIC) && !(d & FVertexElement::DRAW_STREAM)) {
                const uint64_t size = uint64_t(e[h].m_Stride) * rounded;
                if (e[h].m_Buffer == nullptr && size <= UINT32_MAX) {
                    e[h].m_Buffer =
                        ops->RCreateVertexBuffer(static_cast<uint32_t>(size), 1, 0, 63, "Recreated on device lost");
                    e[h].m_BufferOffset = 0;
                }
                if (e[h].m_Buffer != nullptr && e[h].m_SystemCopy != nullptr && (d & FVertexElement::SYSTEM_COPY)) {
                    if (void* p = ops->RLockVertexBuffer(e[h].m_Buffer, 0, static_cast<uint32_t>(size), 2)) {
                        std::memcpy(p, e[h].m_SystemCopy, static_cast<size_t>(size));
                        ops->RUnlockVertexBuffer(e[h].m_Buffer, p);
                    }
                }
            }
            if (e[h].m_NextStream <= h)
                break;
        }
    }
}
