#pragma once
// Splitting a file name into drive, folder, bare name and extension and
// joining the pieces again, by the rules of the C run time's path splitter and
// builder: the drive is "X:" when the second character is a colon, the folder
// keeps its final separator, the extension keeps its full stop. The pieces are
// views into the name; nothing is copied until a join.
#include <cstddef>
#include <string_view>

namespace fs::detail {

struct SNameParts {
    std::string_view drive;
    std::string_view dir;
    std::string_view fname;
    std::string_view ext;
};

inline bool is_sep(char c) { return c == '/' || c == '\\'; }

SNameParts split_name(const char* name);

/// Joins the pieces into out (size bytes including the terminator). The
/// folder gets a "/" when it lacks a final separator; the extension gets its
/// full stop when it lacks one. When the result does not fit, out is left
/// empty and false is returned: a cut name would name a different file.
bool join_name(char* out, std::size_t size, std::string_view drive, std::string_view dir, std::string_view fname,
               std::string_view ext);

/// The name normaliser behind fs::path_normalize, without logging: false
/// and an empty out when the result does not fit outSize bytes. out may
/// overlap in.
bool normalize_checked(char* out, std::size_t outSize, const char* in, bool keepCase);

/// Copies text into out (size bytes); false and an empty out when it does not fit.
bool copy_text(char* out, std::size_t size, std::string_view text);

} // namespace fs::detail
