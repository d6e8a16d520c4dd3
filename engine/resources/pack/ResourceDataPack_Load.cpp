// Pack data comes in through the IO queue. Compressed streams are read in
// 32 KiB chunks into two buffers that take turns, so the disk keeps working
// while the previous chunk is being decoded.
#include "enginecore/resources/ResourceDataPack.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Decompressors.h"
#include "PackLog.h"
#include "enginecore/kernel/resources/ResourceTypes.h"
#include "enginecore/resources/ResourcePackRuntime.h"
#include "vfsys/fs/AsyncRequest.h"
#include "vfsys/fs/FsFile.h"

using rpack::RoundUp;

struct CResourceDataPack::STask {
    static constexpr uint32_t DEST_PROVIDED = 1;

    SFsFile* m_File = nullptr;
    uint8_t* m_Dest = nullptr;
    SPart* m_Part = nullptr;
    uint64_t m_FileOffset = 0;
    uint64_t m_ByteCount = 0;
    uint32_t m_Flags = 0;
    uint32_t m_TypeId = 0;
    uint32_t m_Mode = 0;
    uint32_t m_Alignment = 1;
    uint32_t m_Compressed = 0;
    uint32_t m_TypeIndex = 0;
};

namespace {

// Input buffers of the compressed reads; released on every way out. The
// decoders write straight into the destination, so no output buffer.
struct SStreamBuffers {
    uint8_t* m_In[2] = {nullptr, nullptr};
    bool Allocate()
    {
        for (uint8_t** p : {&m_In[0], &m_In[1]})
            *p = static_cast<uint8_t*>(std::aligned_alloc(4096, rpack::STREAM_CHUNK));
        return m_In[0] != nullptr && m_In[1] != nullptr;
    }
    ~SStreamBuffers()
    {
        std::free(m_In[0]);
        std::free(m_In[1]);
    }
};

} // namespace

bool CResourceDataPack::SubmitRead(SFsFile* file, void* buffer, uint64_t offset, uint32_t size,
                                   SFsAsyncRequest* request)
{
    if (file == nullptr || !file->ReadAt(buffer, offset, size, request, m_IoPriority)) {
        RP_ERRR("Failed to read from file using overlapped I/O: syserr = %d, offset = %08X, size = %d bytes\n", errno,
                unsigned(offset), int(size));
        return false;
    }
    return true;
}

// A read that completed with an error or moved fewer bytes than asked is a
// failed read: the caller would otherwise use bytes that never arrived.
bool CResourceDataPack::WaitRead(uint32_t size, SFsAsyncRequest* request)
{
    request->Wait();
    if (request->GetResult() != EFSAsyncResult::SUCCESS || request->GetBytes() != size) {
        RP_ERRR("RPACK load broken: read error.\n");
        return false;
    }
    return true;
}

int32_t CResourceDataPack::Fail(bool notify, int32_t code)
{
    if (notify)
        GetResourcePackRuntime().OnPackLoadFailed(this, code);
    return code;
}

int32_t CResourceDataPack::LoadData(bool notify)
{
    std::vector<STask> base;
    std::vector<STask> patch;
    for (uint32_t i = 0; i < m_Types.size(); ++i)
        CollectTypeLoadTasks(i, base, patch);
    const int32_t saved = m_IoPriority;
    m_IoPriority = 2;
    int32_t rc = RunLoadTasks(base, notify);
    if (rc == 0 && m_Patch != nullptr)
        rc = RunLoadTasks(patch, notify);
    m_IoPriority = saved;
    if (rc == 0 && notify)
        GetResourcePackRuntime().OnPackLoaded(this);
    return rc;
}

int32_t CResourceDataPack::CollectTypeLoadTasks(uint32_t typeIndex, std::vector<STask>& base, std::vector<STask>& patch)
{
    SType& type = m_Types[typeIndex];
    if ((type.m_State & TYPE_LOADED) || type.m_Header.m_ResourceCount == 0)
        return 0;
    const size_t baseBefore = base.size();
    const size_t patchBefore = patch.size();
    uint64_t total = 0;
    switch (type.m_Header.Storage()) {
    case ERDPStorage::UNCOMPRESSED_TYPE: total = CollectBlockTasks(typeIndex, Alignment(), base, patch); break;
    case ERDPStorage::UNCOMPRESSED_PART: total = CollectPartTasks(typeIndex, Alignment(), base, patch); break;
    case ERDPStorage::COMPRESSED_TYPE: total = CollectBlockTasks(typeIndex, 1, base, patch); break;
    case ERDPStorage::COMPRESSED_PART: total = CollectPartTasks(typeIndex, 1, base, patch); break;
    default: return 0;
    }
    if (total == 0 || type.m_Header.IsPerPart())
        return 0;
    void* block = nullptr;
    if (total <= 0xFFFFFFFFu)
        block = GetResourcePackRuntime().AllocateResourceMemory(
            type.m_Header.TypeId(), total, rpack::Max(type.m_Header.Alignment(), Alignment()), "", MemoryFlag());
    if (block == nullptr) {
        RP_WARN("Cannot allocate %llu bytes for type %s\n", (unsigned long long)total,
                GetResourceTypeName(type.m_Header.TypeId()));
        base.resize(baseBefore);
        patch.resize(patchBefore);
        return EResPackErrorCode::E_MEMORY;
    }
    type.m_Block = static_cast<uint8_t*>(block);
    type.m_BlockSize = uint32_t(total);
    if (base.size() > baseBefore) {
        STask& b = base[baseBefore];
        b.m_Dest = type.m_Block;
        if (patch.size() > patchBefore)
            patch[patchBefore].m_Dest =
                type.m_Block + ((type.m_State & TYPE_HAS_PATCH) ? type.m_PatchBase : b.m_ByteCount);
    }
    return 0;
}

uint64_t CResourceDataPack::CollectBlockTasks(uint32_t typeIndex, uint32_t a, std::vector<STask>& base,
                                              std::vector<STask>& patch)
{
    SType& type = m_Types[typeIndex];
    if (type.m_State & TYPE_NOT_PRELOADED)
        return 0;
    const RDPResourceTypeHeader& h = type.m_Header;
    STask t;
    t.m_File = m_File;
    t.m_FileOffset = h.m_FileOffset;
    t.m_ByteCount = RoundUp(h.m_DataSize, a);
    t.m_TypeId = h.TypeId();
    t.m_Mode = h.Storage();
    t.m_Alignment = h.Alignment();
    t.m_Compressed = h.m_CompressedSize;
    t.m_TypeIndex = typeIndex;
    t.m_Flags = STask::DEST_PROVIDED;
    base.push_back(t);
    uint64_t total = t.m_ByteCount;
    if ((type.m_State & TYPE_HAS_PATCH) && m_Patch != nullptr) {
        const RDPResourceTypeHeader& ph = type.m_PatchHeader;
        const int64_t extra = int64_t(ph.m_DataSize) + int64_t(type.m_PatchBase) - int64_t(h.m_DataSize);
        if (extra > 0)
            total += RoundUp(uint64_t(extra), a);
        STask p = t;
        p.m_File = m_Patch->m_File;
        p.m_FileOffset = ph.m_FileOffset;
        p.m_ByteCount = ph.m_DataSize;
        p.m_Mode = ph.Storage();
        p.m_Compressed = ph.m_CompressedSize;
        patch.push_back(p);
    }
    return total;
}

uint64_t CResourceDataPack::CollectPartTasks(uint32_t typeIndex, uint32_t a, std::vector<STask>& base,
                                             std::vector<STask>& patch)
{
    const SType& type = m_Types[typeIndex];
    const RDPResourceTypeHeader& h = type.m_Header;
    const uint32_t unit = rpack::Max(h.Alignment(), a);
    uint64_t total = 0;
    for (SPart& part : m_Parts) {
        const RDPResourceEntryHeader& ph = part.m_Header;
        if (ph.m_TypeIndex != typeIndex || ph.m_Offset == 0xFFFFFFFFu ||
            (ph.m_PartFlags & RDPResourceEntryHeader::PART_ONDEMAND) || ph.m_Size == 0 || part.m_Memory != 0)
            continue;
        const bool fromPatch = (ph.m_PartFlags & RDPResourceEntryHeader::PART_FROM_PATCH) != 0;
        STask t;
        t.m_File = fromPatch ? (m_Patch ? m_Patch->m_File : nullptr) : m_File;
        t.m_Part = &part;
        t.m_FileOffset = uint64_t(fromPatch ? type.m_PatchHeader.m_FileOffset : h.m_FileOffset) + ph.m_Offset;
        t.m_ByteCount = RoundUp(ph.m_Size, unit);
        t.m_TypeId = h.TypeId();
        t.m_Mode = h.Storage();
        t.m_Alignment = h.Alignment();
        t.m_TypeIndex = typeIndex;
        (fromPatch ? patch : base).push_back(t);
        total += t.m_ByteCount;
    }
    return total;
}

int32_t CResourceDataPack::RunLoadTasks(std::vector<STask>& tasks, bool notify)
{
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const STask& x, const STask& y) { return x.m_FileOffset < y.m_FileOffset; });
    // Uncompressed parts are read with a few reads in flight: one wait per
    // part would leave the IO queue idle between parts.
    struct SPending {
        SFsAsyncRequest* m_Request;
        uint32_t m_Size;
    };
    SPending pending[READ_AHEAD];
    size_t head = 0;
    size_t count = 0;
    bool failed = false;
    auto waitOldest = [&]() {
        if (!WaitRead(pending[head].m_Size, pending[head].m_Request))
            failed = true;
        head = (head + 1) % READ_AHEAD;
        --count;
    };
    for (STask& t : tasks) {
        if (t.m_Mode == ERDPStorage::UNCOMPRESSED_PART) {
            const int32_t rc = PrepareUncompressedTask(t, true);
            if (rc < 0) {
                failed = true;
                break;
            }
            if (rc == 0)
                continue;
            if (count == READ_AHEAD)
                waitOldest();
            const size_t slot = (head + count) % READ_AHEAD;
            if (m_ReadAhead[slot] == nullptr)
                m_ReadAhead[slot] = SFsAsyncRequest::Create();
            const uint32_t size = uint32_t(t.m_ByteCount);
            if (failed || !SubmitRead(t.m_File, t.m_Dest, t.m_FileOffset, size, m_ReadAhead[slot])) {
                failed = true;
                break;
            }
            pending[slot] = SPending{m_ReadAhead[slot], size};
            ++count;
            continue;
        }
        while (count != 0)
            waitOldest();
        if (failed)
            break;
        const int32_t rc = RunTask(t, notify, nullptr);
        if (rc != 0)
            return rc;
        if (t.m_Mode == ERDPStorage::UNCOMPRESSED_TYPE || t.m_Mode == ERDPStorage::COMPRESSED_TYPE)
            m_Types[t.m_TypeIndex].m_State |= TYPE_LOADED;
    }
    // Nothing may still be reading into memory when this returns.
    while (count != 0)
        waitOldest();
    return failed ? Fail(notify, EResPackErrorCode::E_READ) : 0;
}

int32_t CResourceDataPack::RunTask(STask& task, bool notify, uint32_t* checksum)
{
    switch (task.m_Mode) {
    case ERDPStorage::UNCOMPRESSED_TYPE: return LoadUncompressedTask(task, notify, false);
    case ERDPStorage::UNCOMPRESSED_PART: return LoadUncompressedTask(task, notify, true);
    case ERDPStorage::COMPRESSED_TYPE:
    case ERDPStorage::COMPRESSED_PART: return LoadCompressedTask(task, notify, checksum);
    default: return 0;
    }
}

int32_t CResourceDataPack::PrepareUncompressedTask(STask& task, bool perPart)
{
    if (perPart && task.m_Part != nullptr && (task.m_Flags & STask::DEST_PROVIDED) == 0) {
        void* p = GetResourcePackRuntime().AllocateResourceMemory(
            task.m_TypeId, task.m_ByteCount, rpack::Max(task.m_Alignment, Alignment()), "", MemoryFlag());
        // No memory from the runtime for this type: the part stays unread.
        if (p == nullptr)
            return 0;
        task.m_Dest = static_cast<uint8_t*>(p);
        task.m_Part->m_Memory = uint64_t(uintptr_t(p)) | 1;
        task.m_Flags |= STask::DEST_PROVIDED;
    }
    if (task.m_Dest == nullptr || task.m_ByteCount == 0)
        return 0;
    if (task.m_ByteCount > 0xFFFFFFFFu || task.m_FileOffset > 0xFFFFFFFFu) {
        RP_ERRR("RPACK load broken: read error.\n");
        return EResPackErrorCode::E_READ;
    }
    return 1;
}

int32_t CResourceDataPack::LoadUncompressedTask(STask& task, bool notify, bool perPart)
{
    const int32_t rc = PrepareUncompressedTask(task, perPart);
    if (rc <= 0)
        return rc < 0 ? Fail(notify, rc) : 0;
    const uint32_t size = uint32_t(task.m_ByteCount);
    if (!SubmitRead(task.m_File, task.m_Dest, task.m_FileOffset, size, m_IoContext) || !WaitRead(size, m_IoContext))
        return Fail(notify, EResPackErrorCode::E_READ);
    return 0;
}

int32_t CResourceDataPack::LoadCompressedTask(STask& task, bool notify, uint32_t* checksum)
{
    SStreamBuffers buffers;
    if (!buffers.Allocate())
        return Fail(notify, EResPackErrorCode::E_MEMORY);

    uint64_t compressed = task.m_Compressed;
    uint64_t expected = task.m_ByteCount;
    if (task.m_Part != nullptr) {
        SPart& part = *task.m_Part;
        if (task.m_Dest == nullptr && part.m_Memory != 0)
            task.m_Dest = reinterpret_cast<uint8_t*>(uintptr_t(part.m_Memory & ~uint64_t(1)));
        if (task.m_Dest == nullptr) {
            void* p = GetResourcePackRuntime().AllocateResourceMemory(
                task.m_TypeId, task.m_ByteCount, rpack::Max(task.m_Alignment, Alignment()), "", MemoryFlag());
            if (p == nullptr)
                return 0; // no memory for this type: the part stays unread
            task.m_Dest = static_cast<uint8_t*>(p);
            part.m_Memory = uint64_t(uintptr_t(p)) | 1;
        }
        compressed = part.m_Header.m_Extra != 0 ? part.m_Header.m_Extra : task.m_ByteCount;
        // Never more than the destination holds.
        expected = std::min<uint64_t>(part.m_Header.m_Size, task.m_ByteCount);
    }
    if (task.m_Dest == nullptr || expected == 0)
        return 0;

    uint64_t left = RoundUp(compressed, Alignment());
    uint64_t position = task.m_FileOffset;
    if (position + left > 0xFFFFFFFFull + 1) {
        RP_ERRR("RPACK load broken: read error.\n");
        return Fail(notify, EResPackErrorCode::E_READ);
    }
    IDecompressor* decoder = CreateDecompressor(m_Header.Compression());
    if (!decoder->Init(uint32_t(compressed))) {
        decoder->Release();
        delete decoder;
        return Fail(notify, EResPackErrorCode::E_MEMORY);
    }

    // The output window is the expected size: a decoder never writes past it.
    decoder->SetOutput(task.m_Dest, uint32_t(expected));
    int cur = 0;
    uint32_t pending = 0; // bytes of the read in flight, 0 when none
    bool ok = true;
    auto submit = [&]() {
        const uint32_t n = uint32_t(std::min<uint64_t>(rpack::STREAM_CHUNK, left));
        if (!SubmitRead(task.m_File, buffers.m_In[cur], position, n, m_IoContext))
            return false;
        pending = n;
        return true;
    };
    if (left != 0)
        ok = submit();
    while (ok && expected != 0) {
        if (pending == 0) {
            // Everything was read and decoded, yet bytes are missing: the
            // stream is damaged and no more input will come.
            ok = false;
            break;
        }
        const uint32_t got = pending;
        pending = 0;
        if (!WaitRead(got, m_IoContext)) {
            ok = false;
            break;
        }
        decoder->SetInput(buffers.m_In[cur], got);
        position += got;
        left -= got;
        cur ^= 1;
        if (left != 0 && !submit()) {
            ok = false;
            break;
        }
        int stalls = 0;
        while (expected != 0 && decoder->HasInput()) {
            uint32_t produced = 0;
            if (!decoder->Decompress(produced)) {
                ok = false;
                break;
            }
            if (produced == 0 && ++stalls > 2)
                break; // no progress on this input: wait for more or fail above
            if (produced != 0)
                stalls = 0;
            expected -= std::min<uint64_t>(produced, expected);
        }
    }
    // The reader thread must be done with our buffer before it is freed.
    if (pending != 0)
        m_IoContext->Wait();
    if (ok && checksum != nullptr)
        *checksum = decoder->Checksum();
    decoder->Release();
    delete decoder;
    if (!ok) {
        RP_ERRR("RPACK load broken: read error.\n");
        return Fail(notify, EResPackErrorCode::E_READ);
    }
    return 0;
}

int32_t CResourceDataPack::LoadResourcePart(SPart* part, void* destination, uint32_t* checksum, uint32_t extraOffset,
                                            uint32_t count)
{
    const int32_t ti = part != nullptr ? TypeIndexOf(*part) : -1;
    if (ti < 0) {
        RP_ERRR("Cannot load a part without a type\n");
        return EResPackErrorCode::E_FORMAT;
    }
    SType& type = m_Types[ti];
    const bool fromPatch = (part->m_Header.m_PartFlags & RDPResourceEntryHeader::PART_FROM_PATCH) != 0;
    const RDPResourceTypeHeader& h = fromPatch ? type.m_PatchHeader : type.m_Header;
    STask t;
    t.m_File = fromPatch ? (m_Patch ? m_Patch->m_File : nullptr) : m_File;
    t.m_FileOffset = uint64_t(part->m_Header.m_Offset) + h.m_FileOffset + extraOffset;
    if (t.m_FileOffset > 0xFFFFFFFFu)
        return EResPackErrorCode::E_READ;
    t.m_ByteCount = count != 0 ? count : part->m_Header.m_Size;
    t.m_TypeId = type.m_Header.TypeId();
    t.m_Mode = type.m_Header.Storage();
    t.m_Alignment = type.m_Header.Alignment();
    t.m_TypeIndex = uint32_t(ti);
    t.m_Part = part;
    t.m_Flags = STask::DEST_PROVIDED;
    if (t.m_Mode == ERDPStorage::COMPRESSED_TYPE) {
        // A part of a per-type stream cannot be decoded on its own.
        RP_ERRR("Cannot load a single part of a per-type compressed type %s\n", GetResourceTypeName(t.m_TypeId));
        return EResPackErrorCode::E_READ;
    }
    if (t.m_Mode > ERDPStorage::COMPRESSED_PART)
        return 0;
    // Memory the pack allocated for this part before is given back before
    // the word takes a new address, or it would be lost.
    if (destination == nullptr) {
        ReleasePartMemory(*part, t.m_TypeId);
        destination =
            GetResourcePackRuntime().AllocateResourceMemory(t.m_TypeId, t.m_ByteCount, t.m_Alignment, "", false);
        if (destination == nullptr)
            return EResPackErrorCode::E_MEMORY;
        part->m_Memory = uint64_t(uintptr_t(destination)) | 1;
    }
    else if (t.m_Mode == ERDPStorage::UNCOMPRESSED_PART ||
             (t.m_Mode == ERDPStorage::COMPRESSED_PART && part->m_Memory == 0)) {
        ReleasePartMemory(*part, t.m_TypeId);
        part->m_Memory = uint64_t(uintptr_t(destination));
    }
    t.m_Dest = static_cast<uint8_t*>(destination);
    return RunTask(t, false, checksum);
}
