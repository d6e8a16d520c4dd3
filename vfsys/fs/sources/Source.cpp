#include "vfsys/fs/Source.h"

CFSSource::~CFSSource() = default;

void CFSSource::ReleaseRef()
{
    if (m_Refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void CFSSource::MarkInstalled(bool) {}
void CFSSource::MarkInstalled(const fs::path&, bool) {}
int CFSSource::IsInstalled(const fs::path&) { return 0; }
void CFSSource::ListDuplicates(ksl::list<ksl::string_base<char>>&, const char*) {}
