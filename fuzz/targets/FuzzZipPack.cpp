// Zip packs: mounts the input as a pack (from disk, or held in memory for
// inputs of odd length), lists every entry and reads each one whole, then
// once more in small steps with seeks.
#include "FuzzSupport.h"

#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Search.h"
#include "vfsys/fs/Source.h"
#include "vfsys/fs/ZipDir.h"

#include <vector>

namespace {

void ReadEntry(CZip_dir& pack, const char* name)
{
    SFsFile* h = pack.OpenRead(fs::path(name, true), FFSOpenFlags::NONE);
    if (h == nullptr)
        return;
    const uint64_t length = h->Length();
    std::vector<uint8_t> buffer(size_t(length < (1u << 20) ? length : (1u << 20)) + 1);
    h->Read(buffer.data(), buffer.size());
    h->Seek(int64_t(length / 2), EFSSeek::BEGIN);
    uint8_t step[7];
    while (h->Read(step, sizeof(step)) == sizeof(step)) {
    }
    h->Seek(0, EFSSeek::BEGIN);
    h->Read(step, sizeof(step));
    fs::close(h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PutFile("input.pak", data, size);
    fs::path key;
    key.Set(fuzz::Root().Root().c_str(), "input.pak", false);
    CZip_dir pack;
    if (!pack.Mount(key, (size & 1) ? FFSAddSourceFlags::IN_MEMORY : 0, nullptr))
        return 0;
    FS_NAME* names = pack.Search(nullptr, nullptr, true);
    for (FS_NAME* n = names; n != nullptr; n = n->next) {
        pack.Exists(fs::path(n->name, true));
        ReadEntry(pack, n->name);
    }
    fs::free_names(names);
    fs::free_names(pack.SearchSubstring("a"));
    return 0;
}
