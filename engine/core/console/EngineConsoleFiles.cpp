// The engine console's three files: the history, the display settings and
// the recorded commands.
#include "enginecore/console/EngineConsole.h"

#include "ksl/string.h"
#include "vfsys/Log.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/WholeFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr const char* LOG_CATEGORY = "Console";
constexpr uint32_t HISTORY_ENTRY_LIMIT = 1023;

/// Reads little-endian fields from a whole file, refusing any that would
/// pass its end.
class CFieldReader {
public:
    CFieldReader(const uint8_t* data, uint64_t size) : m_Data(data), m_Size(size) {}

    bool ReadInt(int32_t& value)
    {
        if (m_Size - m_Pos < 4)
            return false;
        const uint8_t* p = m_Data + m_Pos;
        value = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        m_Pos += 4;
        return true;
    }
    /// One string of a u16 byte count and its bytes; false (nothing read)
    /// when the count passes the end of the file.
    bool ReadString(const char*& text, uint32_t& length)
    {
        if (m_Size - m_Pos < 2)
            return false;
        const uint32_t n = uint32_t(m_Data[m_Pos]) | uint32_t(m_Data[m_Pos + 1]) << 8;
        if (m_Size - m_Pos - 2 < n)
            return false;
        text = reinterpret_cast<const char*>(m_Data + m_Pos + 2);
        length = n;
        m_Pos += 2 + n;
        return true;
    }
    bool AtEnd() const { return m_Pos >= m_Size; }

private:
    const uint8_t* m_Data;
    uint64_t m_Size;
    uint64_t m_Pos = 0;
};

void PutInt(std::string& out, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out += char((v >> shift) & 0xFFu);
}

void PutString(std::string& out, const ksl::string& text)
{
    const uint32_t n = std::min<uint32_t>(text.size(), 0xFFFFu);
    out += char(n & 0xFFu);
    out += char(n >> 8);
    out.append(text.c_str(), n);
}

/// Writes `data` beside `name` and renames it over the old file, so that a
/// crash while saving leaves the old file whole. The temporary file is
/// native only: the file system never lists it.
bool SaveReplacing(const char* name, const std::string& data)
{
    if (!fs::exists(name) && !fs::save_binary_file("", 0, name)) {
        LOG_LINE(Log::ELevel::ERRR, LOG_CATEGORY, "Cannot create '%s'\n", name);
        return false;
    }
    const ksl::string native = fs::full_path(name);
    if (native.empty()) {
        LOG_LINE(Log::ELevel::ERRR, LOG_CATEGORY, "No folder holds '%s'\n", name);
        return false;
    }
    const std::string temporary = std::string(native.c_str()) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(data.data(), std::streamsize(data.size()));
        out.flush();
        if (!out) {
            LOG_LINE(Log::ELevel::ERRR, LOG_CATEGORY, "Cannot write '%s'\n", temporary.c_str());
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), native.c_str()) != 0) {
        LOG_LINE(Log::ELevel::ERRR, LOG_CATEGORY, "Cannot replace '%s'\n", name);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

void CEngineConsole::ReadHistory(const char* name)
{
    void* buffer = nullptr;
    uint64_t size = 0;
    if (!fs::load_binary_file(&buffer, &size, name))
        return;
    CFieldReader reader(static_cast<const uint8_t*>(buffer), size);
    bool first = true;
    while (!reader.AtEnd()) {
        const char* text = nullptr;
        uint32_t length = 0;
        if (!reader.ReadString(text, length)) {
            LOG_LINE(Log::ELevel::ERRR, LOG_CATEGORY,
                     "'%s': an entry passes the end of the file; the rest is ignored\n", name);
            break;
        }
        if (first) {
            first = false;
            continue;
        }
        if (length > HISTORY_ENTRY_LIMIT) {
            LOG_LINE(Log::ELevel::WARN, LOG_CATEGORY, "'%s': an entry of %u bytes is too long and skipped\n", name,
                     length);
            continue;
        }
        if (length == 0)
            continue;
        char* entry = new char[length + 1];
        std::memcpy(entry, text, length);
        entry[length] = '\0';
        m_History.push_back(entry);
    }
    m_HistoryPosition = int32_t(m_History.size());
    std::free(buffer);
}

void CEngineConsole::ReadSettings(const char* name)
{
    void* buffer = nullptr;
    uint64_t size = 0;
    if (!fs::load_binary_file(&buffer, &size, name))
        return;
    CFieldReader reader(static_cast<const uint8_t*>(buffer), size);
    bool whole = true;
    for (int32_t& value : m_Settings.m_Display)
        whole = whole && reader.ReadInt(value);
    for (int32_t& value : m_Settings.m_SoundOptions)
        whole = whole && reader.ReadInt(value);
    whole = whole && reader.ReadInt(m_Settings.m_SoundShownMask);
    for (ksl::string& text : m_Settings.m_SoundTexts) {
        const char* data = nullptr;
        uint32_t length = 0;
        if (!whole || !reader.ReadString(data, length)) {
            whole = false;
            break;
        }
        text = ksl::string(data, length);
    }
    if (!whole && !reader.AtEnd())
        LOG_LINE(Log::ELevel::ERRR, LOG_CATEGORY, "'%s' is cut short; missing fields keep their defaults\n", name);
    std::free(buffer);
}

bool CEngineConsole::SaveSettings(const char* name) const
{
    std::string data;
    for (int32_t value : m_Settings.m_Display)
        PutInt(data, value);
    for (int32_t value : m_Settings.m_SoundOptions)
        PutInt(data, value);
    PutInt(data, m_Settings.m_SoundShownMask);
    for (const ksl::string& text : m_Settings.m_SoundTexts)
        PutString(data, text);
    return SaveReplacing(name, data);
}

void CEngineConsole::ReadRecordedCommands(const char* name)
{
    ksl::string text;
    if (!fs::load_text_file(text, name) || text.empty())
        return;
    m_Recorded.clear();
    ksl::string commandName;
    ksl::vector<ksl::string> lines(EMem::ENGINE);
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* lineEnd = eol != nullptr ? eol : end;
        const ksl::string line(p, uint32_t(lineEnd - p));
        p = eol != nullptr ? eol + 1 : end;
        if (std::strncmp(line.c_str(), ":command ", 9) == 0) {
            commandName = line.size() >= 10 ? line.c_str() + 9 : "";
        }
        else if (std::strncmp(line.c_str(), ":end", 4) == 0) {
            SRecordedCommand& command = m_Recorded.emplace_back();
            command.m_Name = commandName;
            command.m_Lines.swap(lines);
            lines.clear();
            commandName = "";
        }
        else {
            lines.push_back(line);
        }
    }
}

bool CEngineConsole::SaveRecordedCommands(const char* name) const
{
    std::string data;
    for (const SRecordedCommand& command : m_Recorded) {
        data += ":command ";
        data += command.m_Name.c_str();
        data += '\n';
        for (const ksl::string& line : command.m_Lines) {
            data.append(line.c_str(), line.size());
            data += '\n';
        }
        data += ":end\n";
    }
    return SaveReplacing(name, data);
}
