#pragma once
// What the source registry asks of the zip area: a pack source for
// fs::add_source, and the server archive with its in-memory source.
#include <cstdint>

class CFSSource;

namespace fs {
class ZippedDataArchive;
}

namespace fs::detail {

/// A new, unmounted pack source (the caller mounts and registers it); null
/// when it cannot be allocated.
CFSSource* create_pack_source();

/// The server archive, created on the first call: bound to the memory when
/// given and registered as an online-service source. Later calls return the
/// same archive. Null (logged) when the source cannot be registered.
ZippedDataArchive* server_archive_create(void* memory, uint64_t size);
/// The archive, or null.
ZippedDataArchive* server_archive_get();
/// Deletes the archive; the registry calls it at shut-down, once its sources
/// are gone.
void server_archive_destroy();

} // namespace fs::detail
