// The hash container: opens the input read only (the tag of the seeds, or
// any other for inputs of odd length), then does everything a reader does:
// lists the containers, fetches every entry, loads whole containers, loads
// all data and writes the duplicate report.
#include "FuzzSupport.h"

#include "vfsys/fs/FileHashMultiContainer.h"
#include "vfsys/fs/MemFile.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kTag = 0x5A46'4843; // "CHFZ" in the file

void ReadContainer(CFileHashMultiContainer& file, uint32_t index)
{
    ksl::set<uint32_t> hashes;
    file.EnumContainerHashes(index, hashes);
    for (uint32_t hash : hashes) {
        void* data = nullptr;
        uint32_t size = 0;
        if (file.Fetch(index, hash, &data, &size))
            CFileHashMultiContainer::Release(data);
    }
    const uint64_t total = file.CalculateContainerDataSize(index);
    file.CalculateContainerDataSizeFromEntries(index);
    file.GetNumberOfContainerEntries(index);
    if (total != 0 && total <= (16u << 20)) {
        void* buffer = std::malloc(size_t(total));
        ksl::vector<CFileHashMultiContainer::SContainerEntry> where;
        file.LoadContainerData(index, buffer, where);
        std::free(buffer);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PutFile("input.hmc", data, size);
    CFileHashMultiContainer file;
    const uint32_t flags = CFileHashMultiContainer::READ_ONLY | CFileHashMultiContainer::MUST_EXIST;
    if (!file.Open("input.hmc", flags, (size & 1) ? kTag + 1 : kTag))
        return 0;
    for (uint32_t i = 0; i < file.GetContainerCount(); ++i)
        ReadContainer(file, i);
    file.FindContainer("fuzz");
    file.PreFetchData();
    for (uint32_t i = 0; i < file.GetContainerCount(); ++i) {
        ksl::map<uint32_t, const ksl::vector<uint8_t>*> content;
        file.EnumContainerContent(i, content);
    }
    std::vector<uint8_t> report(4096);
    fs::memfile out;
    out.open_from_memory(EFSMode::WRITE, report.data(), report.size(), false);
    file.Verify(out);
    file.Close();
    return 0;
}
