#include "SettingsScript.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"
#include "vfsys/fs/FileDbgOutput.h"
#include "vfsys/fs/FileNames.h"
#include "vfsys/fs/Open.h"
#include "vfsys/script/TCParse.h"

#include <cstdarg>
#include <cstdio>

namespace settings {

int32_t IntArg(const CTCPARSE_KEYWORD* statement, int index)
{
    const CTCPARSE_PARAM* param = statement->GetParam(index);
    return param != nullptr && param->m_Type == ETCParseType::INT ? static_cast<const CTCPARSE_INT*>(param)->m_Value
                                                                  : 0;
}

float FloatArg(const CTCPARSE_KEYWORD* statement, int index)
{
    const CTCPARSE_PARAM* param = statement->GetParam(index);
    return param != nullptr && param->m_Type == ETCParseType::FLOAT ? static_cast<const CTCPARSE_FLOAT*>(param)->m_Value
                                                                    : 0.0f;
}

const char* TextArg(const CTCPARSE_KEYWORD* statement, int index)
{
    const CTCPARSE_PARAM* param = statement->GetParam(index);
    return param != nullptr && param->m_Type == ETCParseType::STRING
               ? static_cast<const CTCPARSE_STRING*>(param)->m_Text
               : nullptr;
}

void AppendF(ksl::string& out, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (n > 0)
        out += line;
}

bool WriteTextFile(const char* path, const ksl::string& text, const char* who)
{
    const ksl::string_base<char> folder = fs::filename_get_path(path);
    if (!folder.empty() && !fs::does_dir_exist(folder.c_str()))
        fs::mkdir(folder.c_str());
    fs::file file;
    if (!file.open(path, EFSMode::WRITE, FFSOpenFlags::NONE)) {
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", who, "Cannot write %s\n", path);
        return false;
    }
    const bool written = file.write(text.c_str(), text.size()) == text.size();
    file.close();
    if (!written)
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", who, "Cannot write %s\n", path);
    return written;
}

void WriteDebugOutput(const char* category, const ksl::string& text)
{
    fs::file_dbgoutput out(Log::ELevel::INFO, category);
    out.write(text.c_str(), text.size());
}

} // namespace settings
