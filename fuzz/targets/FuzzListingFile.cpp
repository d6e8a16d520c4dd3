// Listing files (".fsc"): parses the input as the cached listing of a folder
// and writes an accepted record back out.
#include "FuzzSupport.h"

#include "vfsys/fs/ListingCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietLog();
    SFsListingRecord record;
    if (!fs::parse_listing(record, data, size))
        return 0;
    ksl::vector<uint8_t> out;
    fs::serialize_listing(record, "fuzz/folder", out);
    return 0;
}
