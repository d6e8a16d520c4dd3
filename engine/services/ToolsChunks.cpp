// Services table: save chunks over memory and the expression variables'
// save form. The save storage of the lobby is not part of this engine yet:
// its rows answer their "no storage" results (ToolsAbsent.cpp).
#include "enginecore/gamescript/expression/Expression.h"
#include "enginecore/gamescript/savechunks/SGChunkImpl.h"
#include "enginecore/gamescript/savechunks/SGChunkStreamMem.h"
#include "enginecore/services/Tools.h"

#include <atomic>
#include <new>

namespace {

// Size of the memory stream of chunks made by CreateChunk.
constexpr int32_t DEFAULT_CHUNK_STREAM_SIZE = 768000;
std::atomic<int32_t> g_ChunkStreamSize{DEFAULT_CHUNK_STREAM_SIZE};

constexpr int32_t SOUND_CHUNK_ID = 0x536E6443;

struct SSaveDataUtilityContext {
    void* m_Data;
    int32_t m_CountA;
    int32_t m_CountB;
};

CSGChunk* AsChunk(ISGChunk* chunk) { return dynamic_cast<CSGChunk*>(chunk); }

ISGChunk* MemoryRoot(uint8_t* buffer, int32_t size, bool compress, bool copyThrough, int32_t stagingSize)
{
    if (buffer == nullptr || size <= 0)
        return nullptr;
    CSGChunkStreamMem* stream = new (std::nothrow) CSGChunkStreamMem(buffer, size, true, compress);
    if (stream == nullptr)
        return nullptr;
    return CSGChunk::CreateSaveRoot(stream, copyThrough, stagingSize);
}

} // namespace

void ITools::WriteSoundChunk(ISGChunk* parent)
{
    if (CSGChunk* p = AsChunk(parent))
        delete CSGChunk::OpenForSave(p, SOUND_CHUNK_ID);
}

void ITools::SkipChunkHeader(ISGChunk* parent)
{
    if (CSGChunk* p = AsChunk(parent))
        delete CSGChunk::OpenForLoad(p);
}

ISGChunk* ITools::OpenChildChunk(int32_t id, ISGChunk* parent)
{
    CSGChunk* p = AsChunk(parent);
    return p != nullptr ? CSGChunk::OpenForSave(p, id) : nullptr;
}

ISGChunk* ITools::CreateMemoryChunk(uint8_t* buffer, int32_t size)
{
    return MemoryRoot(buffer, size, true, true, CSGChunk::DEFAULT_STAGING_SIZE);
}

ISGChunk* ITools::CreateMemoryChunkModeZero(uint8_t* buffer, int32_t size)
{
    return MemoryRoot(buffer, size, false, true, CSGChunk::DEFAULT_STAGING_SIZE);
}

ISGChunk* ITools::CreateMemoryChunkSized(uint8_t* buffer, int32_t size, int32_t streamSize)
{
    return MemoryRoot(buffer, size, true, false, streamSize);
}

ISGChunk* ITools::CreateChunk()
{
    CSGChunkStreamMem* stream = new (std::nothrow) CSGChunkStreamMem(g_ChunkStreamSize.load(), true);
    if (stream == nullptr)
        return nullptr;
    return CSGChunk::CreateSaveRoot(stream, true, CSGChunk::DEFAULT_STAGING_SIZE);
}

void ITools::WriteChunkRaw(ISGChunk* chunk, const void* data, int32_t size)
{
    if (CSGChunk* c = AsChunk(chunk))
        c->WriteRaw(data, size);
}

void ITools::ResetChunkStream(ISGChunk* chunk)
{
    if (CSGChunk* c = AsChunk(chunk))
        c->ResetRootStream();
}

ISGChunk* ITools::OpenChunkForRead(ISGChunk* parent)
{
    CSGChunk* p = AsChunk(parent);
    return p != nullptr ? CSGChunk::OpenForLoad(p) : nullptr;
}

int32_t ITools::GetChunkStreamSize() { return g_ChunkStreamSize.load(); }

void ITools::SetChunkStreamSize(int32_t size) { g_ChunkStreamSize.store(size); }

ISGChunk* ITools::OpenChunkFromMemory(int32_t size, const void* data)
{
    return data != nullptr ? CSGChunk::CreateLoadRoot(data, size, true) : nullptr;
}

void ITools::LoadExpressionVariables(ISGChunk* chunk)
{
    if (ExpressionVariableManager* vars = ExpressionVariableManager::GetGameVariables())
        vars->Load(chunk);
}

void ITools::SaveExpressionVariables(ISGChunk* chunk)
{
    if (ExpressionVariableManager* vars = ExpressionVariableManager::GetGameVariables())
        vars->Save(chunk);
}

void* ITools::GetSaveDataUtilityContext()
{
    static SSaveDataUtilityContext context{nullptr, 0, 0};
    return &context;
}

int32_t ITools::StoreChunk(ISGChunk* chunk, intptr_t, intptr_t, intptr_t)
{
    // The save storage of the lobby is not part of this engine yet: a chunk
    // of any kind answers "not stored".
    (void)chunk;
    return 10;
}
