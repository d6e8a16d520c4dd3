// Texture look-up by name in a table of 10,000 textures beside an
// unordered_map; loading 100 small DDS textures with the null renderer and
// with the real back end (on whatever Vulkan device the environment gives).
#include "enginecore/render/NullRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/Renderer.h"
#include "enginecore/render/textures/TextureManager.h"
#include "imagekit/ImageKit.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int TEXTURE_COUNT = 10000;

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "data/textures/level_%02d/surface_%05d.dds", i % 37, i);
        names.push_back(name);
    }
    return names;
}

void BM_LookupTexture(benchmark::State& state)
{
    const std::vector<std::string> names = Names();
    std::vector<CTexture*> made;
    for (const std::string& n : names)
        made.push_back(CTextureManager::Get().CreateTexture(n.c_str(), FTexture::SKIP_NUMBERING));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CTextureManager::Get().LookupTexture(names[i].c_str(), 0));
        i = (i + 7919) % names.size();
    }
    for (CTexture* t : made)
        CTextureManager::Get().Destroy(t);
}
BENCHMARK(BM_LookupTexture);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    const std::vector<std::string> names = Names();
    std::unordered_map<std::string, int> map;
    for (size_t k = 0; k < names.size(); ++k)
        map.emplace(names[k], int(k));
    size_t i = 0;
    for (auto _ : state) {
        // The manager takes a name as text: the map pays for the key too.
        benchmark::DoNotOptimize(map.find(names[i].c_str()));
        i = (i + 7919) % names.size();
    }
}
BENCHMARK(BM_UnorderedMapLookup);

std::vector<uint8_t> SmallDds()
{
    CILImage* image = IL_CreateImage();
    image->Allocate(ImageKitFormat::A8R8G8B8, 64, 64, 1, false, false, 7);
    std::vector<uint8_t> bytes;
    IL_EncodeDDS(image, bytes);
    IL_DestroyImage(&image);
    return bytes;
}

void LoadHundred(benchmark::State& state)
{
    const std::vector<uint8_t> file = SmallDds();
    for (auto _ : state) {
        std::vector<CTexture*> made;
        for (int i = 0; i < 100; ++i) {
            CILImage* image = IL_LoadImageFromMemory(file.data(), file.size(), true);
            CTexture* t = CTextureManager::Get().CreateTexture("bench", 0);
            CTextureManager::Get().LoadTextureFromImage(t, image);
            IL_DestroyImage(&image);
            made.push_back(t);
        }
        for (CTexture* t : made)
            CTextureManager::Get().Release(t);
    }
}

void BM_Load100DdsNull(benchmark::State& state)
{
    CNullRenderer null;
    g_Renderer = &null;
    CTextureManager::Get().Initialize(true);
    LoadHundred(state);
    CTextureManager::Get().Shutdown();
    g_Renderer = nullptr;
}
BENCHMARK(BM_Load100DdsNull)->Unit(benchmark::kMillisecond);

void BM_Load100DdsDevice(benchmark::State& state)
{
    const char* path = std::getenv("RENDERDX_MODULE");
    if (path == nullptr) {
        state.SkipWithError("set RENDERDX_MODULE to librenderdx.so");
        return;
    }
    rbridge_SetLibraryPath(path);
    SRendererInitParams params;
    r_Initialize(params);
    if (params.m_Status != ERendererStatus::READY) {
        state.SkipWithError("no device");
        return;
    }
    CTextureManager::Get().Initialize(false);
    LoadHundred(state);
    CTextureManager::Get().Shutdown();
    r_Shutdown();
    rbridge_Unload();
}
BENCHMARK(BM_Load100DdsDevice)->Unit(benchmark::kMillisecond);

} // namespace
