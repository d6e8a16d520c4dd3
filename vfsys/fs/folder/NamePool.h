#pragma once
// The name nodes of the folder sources and the one pool they come from.
//
// A node holds one stored name (folder relative to the source's native base,
// and file) and, when the disk spells it differently, its on-disk spelling:
// folder and file as one text of the same length, so that letter case is the
// only difference. Nodes sit in the doubly linked lists of the buckets of a
// source's name table.
//
// The pool hands nodes out of blocks of 65,536 and takes them back into a
// free list; when the last node in use comes back it frees every block but
// the newest. It is shared by every folder source (each holds a reference
// while it lives) and guarded by its own lock, because sources are mounted
// outside the registry's lock.
#include <cstdint>

#include "vfsys/fs/Path.h"

namespace fs::detail {

struct SNameNode {
    SNameNode* m_Next;
    SNameNode* m_Prev;
    fs::path m_Path;
    /// On-disk spelling of folder + file (heap), or null when it is m_Path's.
    char* m_Spelling;
};

struct SNameBucket {
    SNameNode* m_First;
    SNameNode* m_Last;
    uint32_t m_Count;
};

class CNamePool {
public:
    static constexpr uint32_t BLOCK_NODES = 65536;

    /// A source starts / stops using the pool; the first reference creates
    /// it, the last frees every block.
    static void AddSource();
    static void ReleaseSource();

    /// A node with an empty path and no spelling (links undefined).
    static SNameNode* Take();
    /// Frees the node's path and spelling and takes it back.
    static void Give(SNameNode* node);
    /// The same for a chain linked through m_Next.
    static void GiveChain(SNameNode* first);

    /// Nodes handed out now (for tests and statistics).
    static uint64_t NodesInUse();
    /// Blocks held now.
    static uint32_t BlockCount();
};

} // namespace fs::detail
