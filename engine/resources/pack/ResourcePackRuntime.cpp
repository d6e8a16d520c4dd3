// The runtime hook of resource packs and the plain heap runtime used until
// the resource loading runtime installs itself.
#include "enginecore/resources/ResourcePackRuntime.h"

#include <cstdlib>

IResourcePackRuntime::~IResourcePackRuntime() = default;

namespace {

// Tools open packs without the engine running: data memory then comes from
// the heap and nothing is registered.
class CHeapPackRuntime final : public IResourcePackRuntime {
public:
    char GetPlatformLetter() override { return 'L'; }
    void* AllocateResourceMemory(uint32_t, uint64_t size, uint32_t alignment, const char*, bool) override
    {
        if (alignment < sizeof(void*))
            alignment = sizeof(void*);
        if ((alignment & (alignment - 1)) != 0)
            return nullptr;
        const uint64_t rounded = (size + alignment - 1) & ~uint64_t(alignment - 1);
        void* p = nullptr;
        if (posix_memalign(&p, alignment, rounded == 0 ? alignment : rounded) != 0)
            return nullptr;
        return p;
    }
    void FreeResourceMemory(uint32_t, void* memory, bool) override { std::free(memory); }
    void AddPack(CResourceDataPack*) override {}
    void RemovePack(CResourceDataPack*) override {}
    void OnPackLoaded(CResourceDataPack*) override {}
    void OnPackLoadFailed(CResourceDataPack*, int32_t) override {}
};

CHeapPackRuntime g_HeapRuntime;
IResourcePackRuntime* g_Runtime = nullptr;

} // namespace

void SetResourcePackRuntime(IResourcePackRuntime* runtime) { g_Runtime = runtime; }

IResourcePackRuntime& GetResourcePackRuntime() { return g_Runtime != nullptr ? *g_Runtime : g_HeapRuntime; }
