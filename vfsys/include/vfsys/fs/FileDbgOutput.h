#pragma once
// fs::file_dbgoutput: an fs::file whose writes go into the log instead of a
// file, one log entry per write, at a level (DEBG unless given) in a category.
// Levels above DEBG are never logged. Every other operation is fs::file's.
#include "ksl/string.h"
#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

namespace fs {

class VFSYS_API file_dbgoutput : public file {
public:
    explicit file_dbgoutput(const char* category);
    file_dbgoutput(Log::ELevel::TYPE level, const char* category);

    void set_level_category(Log::ELevel::TYPE level, const char* category);

    /// Logs the bytes as one text when the category admits the level;
    /// always returns size.
    uint64_t write(const void* buffer, uint64_t size) override;

private:
    Log::ELevel::TYPE m_Level = Log::ELevel::DEBG;
    ksl::string_base<char> m_Category;
};

} // namespace fs
