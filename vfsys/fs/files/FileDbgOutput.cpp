#include "vfsys/fs/FileDbgOutput.h"

#include <cstring>

#include "vfsys/LogMessage.h"

namespace fs {

file_dbgoutput::file_dbgoutput(const char* category) : m_Category(category) {}

file_dbgoutput::file_dbgoutput(Log::ELevel::TYPE level, const char* category) : m_Level(level), m_Category(category) {}

void file_dbgoutput::set_level_category(Log::ELevel::TYPE level, const char* category)
{
    m_Level = level;
    m_Category = category;
}

uint64_t file_dbgoutput::write(const void* buffer, uint64_t size)
{
    if (m_Level > Log::ELevel::DEBG || buffer == nullptr || !LOG_ENABLED(m_Level, m_Category.c_str()))
        return size;
    // The bytes become a terminated text: on the stack when small.
    char stackText[4096];
    char* text = size < sizeof(stackText) ? stackText : new char[size + 1];
    std::memcpy(text, buffer, size);
    text[size] = '\0';
    CLogMessage msg(m_Level, m_Category.c_str(), __FILE__, __LINE__, "fs::file_dbgoutput::write");
    msg.Print("%s", text);
    if (text != stackText)
        delete[] text;
    return size;
}

} // namespace fs
