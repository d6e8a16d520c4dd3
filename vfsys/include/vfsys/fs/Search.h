#pragma once
// Listing the mounted file system: searches by folder and name pattern,
// listings of every source, duplicate reports, and re-reading folders.
#include "ksl/list.h"
#include "ksl/string.h"
#include "ksl/vector.h"
#include "vfsys/Export.h"
#include "vfsys/fs/Source.h"

namespace fs {

/// The files below folder (null: everywhere) whose names match the pattern
/// (null: all; the platform's dialog rules: '*', '?', ';' lists), in every
/// source or, with mergedOnly, in the sources mounted with MERGE_DIR_TREE.
/// Without subtree, a folder matches when one of the two folder texts ends
/// the other. Names come back byte-sorted without duplicates; free the list
/// with fs::free_names. Null when nothing matches.
VFSYS_API FS_NAME* search(const char* folder, const char* pattern, bool subtree, bool mergedOnly);
/// Every file whose folder contains the text (letter case counting).
VFSYS_API FS_NAME* search_substring(const char* text);
/// Frees a search result (each name, then its record).
VFSYS_API void free_names(FS_NAME* list);

/// Appends, source by source, the native names of every file the source
/// holds (sorted, each once per source).
VFSYS_API void get_file_list(ksl::vector<ksl::string_base<char>>& files);
/// Appends report lines for names that several folder sources hold in
/// different folders, and for names held twice in one source whose
/// extension (".msh", dot included) is in the list.
VFSYS_API void find_duplicates(ksl::list<ksl::string_base<char>>& lines,
                               const ksl::vector<ksl::string_base<char>>& extensions);

/// Every source re-reads its names; the merged folder tree is rebuilt.
VFSYS_API void refresh();
/// The source mounted at that folder re-reads everything; every other source
/// re-reads that one folder.
VFSYS_API void refresh(const char* folder);

} // namespace fs
