#pragma once
// An in-process back end for surface and render-context tests: buffers are
// real memory (locks answer pointers into it), layouts are counted, and every
// call of interest is recorded with its arguments in call order.
#include "enginecore/render/RBridge.h"
#include "enginecore/render/RendererApi.h"

#include <cstring>
#include <initializer_list>
#include <vector>

struct SFakeCall {
    uint32_t m_Slot;
    uint64_t m_Args[9];
};

struct SFakeBuffer {
    std::vector<uint8_t> m_Bytes;
    bool m_Index;
};

class FakeBackEnd {
public:
    static FakeBackEnd& Get()
    {
        static FakeBackEnd s_Fake;
        return s_Fake;
    }

    /// A table with every recorded slot; `base` fills the others (null: none).
    SRendererAPIOps MakeOps(const SRendererAPIOps* base = nullptr)
    {
        SRendererAPIOps ops{};
        if (base != nullptr)
            ops = *base;
        ops.RCreateVertexBuffer = [](uint32_t size, uint32_t dynamic, uint32_t, uint32_t category,
                                     const char*) -> RGeometryBuffer* {
            Get().Record(18, {size, dynamic, category});
            return Get().NewBuffer(size, false);
        };
        ops.RReleaseVertexBuffer = [](RGeometryBuffer** b) {
            Get().Record(19, {Get().SizeOf(*b)});
            Get().DeleteBuffer(b);
        };
        ops.RCreateIndexBuffer = [](uint32_t size, uint32_t dynamic, uint32_t category,
                                    const char*) -> RGeometryBuffer* {
            Get().Record(24, {size, dynamic, category});
            return Get().NewBuffer(size, true);
        };
        ops.RReleaseIndexBuffer = [](RGeometryBuffer** b) {
            Get().Record(25, {Get().SizeOf(*b)});
            Get().DeleteBuffer(b);
        };
        ops.RLockVertexBuffer = [](RGeometryBuffer* b, uint32_t offset, uint32_t size, uint32_t mode) -> void* {
            Get().Record(22, {offset, size, mode});
            return Get().Map(b, offset, size);
        };
        ops.RUnlockVertexBuffer = [](RGeometryBuffer*, void*) { Get().Record(23, {}); };
        ops.RLockIndexBuffer = [](RGeometryBuffer* b, uint32_t offset, uint32_t size, uint32_t mode) -> void* {
            Get().Record(28, {offset, size, mode});
            return Get().Map(b, offset, size);
        };
        ops.RUnlockIndexBuffer = [](RGeometryBuffer*, void*) { Get().Record(29, {}); };
        ops.RCreateVertexLayout = [](const void*, uint32_t count) -> RVertexLayout* {
            Get().Record(30, {count});
            if (Get().m_FailLayouts)
                return nullptr;
            ++Get().m_LiveLayouts;
            return reinterpret_cast<RVertexLayout*>(new int(0));
        };
        ops.RReleaseVertexLayout = [](RVertexLayout** layout) {
            Get().Record(31, {});
            --Get().m_LiveLayouts;
            delete reinterpret_cast<int*>(*layout);
            *layout = nullptr;
        };
        ops.RResetRenderContext = [](SRenderContext*) { Get().Record(95, {}); };
        ops.RCloseCommandList = [](SRenderContext*) -> void* {
            Get().Record(96, {});
            return nullptr;
        };
        ops.RSubmitRenderContext = [](SRenderContext* a, SRenderContext* b) {
            Get().Record(97, {uint64_t(uintptr_t(a)), uint64_t(uintptr_t(b))});
        };
        ops.RSetVertexBuffer = [](SRenderContext*, uint32_t slot, RGeometryBuffer* b, uint32_t offset,
                                  uint32_t stride) {
            Get().Record(101, {slot, uint64_t(uintptr_t(b)), offset, stride});
        };
        ops.RClearVertexBuffer = [](SRenderContext*, uint32_t slot) -> int32_t {
            Get().Record(102, {slot});
            return 0;
        };
        ops.RSetViewport = [](SRenderContext*, const RViewport* v) {
            Get().Record(107, {uint64_t(int64_t(v->m_X)), uint64_t(int64_t(v->m_Y)), uint64_t(int64_t(v->m_Width)),
                               uint64_t(int64_t(v->m_Height))});
        };
        ops.RUnbindAllResources = [](SRenderContext*, const uint32_t*, const uint32_t*) { Get().Record(116, {}); };
        ops.RSetRenderTargets = [](SRenderContext*, RRenderTargetSet* set, uint32_t flags, uint32_t colour, float,
                                   uint32_t, uint32_t) {
            Get().Record(120, {uint64_t(uintptr_t(set)), flags, colour});
        };
        ops.RClear = [](SRenderContext*, uint32_t flags, uint32_t colour, float depth, uint32_t stencil) {
            uint32_t d;
            std::memcpy(&d, &depth, 4);
            Get().Record(123, {flags, colour, d, stencil});
        };
        ops.RDraw = [](SRenderContext*, uint32_t type, uint32_t first, uint32_t count, uint32_t perInstance,
                       uint32_t instances, uint32_t firstInstance) {
            Get().Record(124, {type, first, count, perInstance, instances, firstInstance});
        };
        ops.RDrawIndexed = [](SRenderContext*, uint32_t type, RGeometryBuffer* ib, int32_t base, uint32_t count,
                              uint32_t first, uint32_t prims, uint32_t instances, uint32_t firstInstance) {
            Get().Record(125, {type, uint64_t(uintptr_t(ib)), uint64_t(int64_t(base)), count, first, prims, instances,
                               firstInstance});
        };
        ops.RGetRenderTargetSize = [](SRenderContext*, uint32_t* w, uint32_t* h) {
            *w = Get().m_TargetWidth;
            *h = Get().m_TargetHeight;
        };
        ops.RResetTopology = [](SRenderContext*) { Get().Record(138, {}); };
        ops.RSetStreamingRequest = [](SRenderContext*, uint32_t level, float distance) {
            Get().Record(142, {level, uint64_t(distance)});
        };
        return ops;
    }

    void Reset()
    {
        m_Calls.clear();
        m_FailLayouts = false;
        m_FailBuffers = false;
        m_FailMaps = false;
        m_TargetWidth = 64;
        m_TargetHeight = 64;
    }
    void Record(uint32_t slot, std::initializer_list<uint64_t> args)
    {
        SFakeCall c{slot, {}};
        uint32_t i = 0;
        for (uint64_t a : args)
            c.m_Args[i++] = a;
        m_Calls.push_back(c);
    }
    std::vector<SFakeCall> Calls(uint32_t slot) const
    {
        std::vector<SFakeCall> out;
        for (const SFakeCall& c : m_Calls)
            if (c.m_Slot == slot)
                out.push_back(c);
        return out;
    }
    std::vector<uint32_t> Slots() const
    {
        std::vector<uint32_t> out;
        for (const SFakeCall& c : m_Calls)
            out.push_back(c.m_Slot);
        return out;
    }
    static SFakeBuffer* BufferOf(RGeometryBuffer* b) { return reinterpret_cast<SFakeBuffer*>(b); }

    std::vector<SFakeCall> m_Calls;
    bool m_FailLayouts = false;
    bool m_FailBuffers = false;
    bool m_FailMaps = false;
    int32_t m_LiveLayouts = 0;
    int32_t m_LiveBuffers = 0;
    uint32_t m_TargetWidth = 64;
    uint32_t m_TargetHeight = 64;

private:
    RGeometryBuffer* NewBuffer(uint32_t size, bool index)
    {
        if (m_FailBuffers)
            return nullptr;
        ++m_LiveBuffers;
        return reinterpret_cast<RGeometryBuffer*>(new SFakeBuffer{std::vector<uint8_t>(size), index});
    }
    void DeleteBuffer(RGeometryBuffer** b)
    {
        if (*b != nullptr)
            --m_LiveBuffers;
        delete BufferOf(*b);
        *b = nullptr;
    }
    uint64_t SizeOf(RGeometryBuffer* b) { return b != nullptr ? BufferOf(b)->m_Bytes.size() : 0; }
    void* Map(RGeometryBuffer* b, uint32_t offset, uint32_t size)
    {
        if (m_FailMaps || b == nullptr || uint64_t(offset) + size > BufferOf(b)->m_Bytes.size())
            return nullptr;
        return BufferOf(b)->m_Bytes.data() + offset;
    }
};
