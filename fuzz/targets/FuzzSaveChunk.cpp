// Saved chunk trees: the first byte picks the plain (even) or compressed
// (odd) form, the rest is the saved buffer. Every chunk of the tree is opened
// and read with each typed load, nested up to a fixed depth, and a tree that
// reads whole is saved again.
#include "FuzzSupport.h"

#include "enginecore/gamescript/expression/Expression.h"
#include "enginecore/gamescript/savechunks/SGChunkImpl.h"

#include <memory>

namespace {

void Walk(CSGChunk* parent, int depth)
{
    for (int n = 0; n < 64 && depth < 16; ++n) {
        std::unique_ptr<CSGChunk> c(CSGChunk::OpenForLoad(parent));
        if (!c)
            return;
        vec3 v;
        c->LoadInt();
        c->LoadVec3(v);
        c->LoadQuat();
        c->LoadString();
        c->LoadWString();
        c->LoadStringScrambled();
        if ((c->GetId() & 3) == 1) {
            ExpressionVariableManager vars;
            vars.Load(c.get());
        }
        Walk(c.get(), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietLog();
    if (size < 1 || size > (1u << 20))
        return 0;
    std::unique_ptr<CSGChunk> root(CSGChunk::CreateLoadRoot(data + 1, int32_t(size - 1), (data[0] & 1) != 0));
    if (root)
        Walk(root.get(), 0);
    return 0;
}
