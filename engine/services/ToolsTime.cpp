// Services table: time, system information, files and checksums. Windows
// facilities of the original map to POSIX and SDL: the user and computer
// names to the password database and the host name, the clipboard to SDL's,
// the registry (which does not exist here) to the empty text.
#include "enginecore/game/Game.h"
#include "enginecore/kernel/checksum/Crc.h"
#include "enginecore/services/Tools.h"
#include "enginecore/time/TimeManager.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"
#include "vfsys/fs/Open.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

float g_GlobalTimeFactor = 0.0f;
constexpr uint32_t NAME_LIMIT = 255;

CTimeManager* TimeManager()
{
    CGame* game = CGame::GetGame();
    return game != nullptr ? game->GetServices().GetTimeManager() : nullptr;
}

uint32_t MonotonicMs()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void LogCrcFailure(const ksl::string_base<char>& path, int32_t from, int32_t to)
{
    LOG_LINE(Log::ELevel::ERRR, "CLOG", "Failed to calc CRC for file %s  (%d to %d)\n", path.c_str(), from, to);
}

ksl::string_base<char> Limited(const char* text)
{
    return text != nullptr ? ksl::string_base<char>(text, NAME_LIMIT) : ksl::string_base<char>();
}

// A checksum of a file of the mounted sources; 0 (logged) on any failure.
template <class T>
T FileCrc(const ksl::string_base<char>& path, int32_t from, int32_t to, bool (*range)(fs::ifile&, int32_t, int32_t, T*))
{
    T crc = 0;
    fs::file file;
    if (!file.open(path.c_str(), EFSMode::READ, FFSOpenFlags::NONE) || !range(file, from, to, &crc)) {
        LogCrcFailure(path, from, to);
        return 0;
    }
    return crc;
}

} // namespace

uint32_t ITools::GetSystemTimeMs() { return MonotonicMs(); }
uint32_t ITools::GetAbsoluteTickCount() { return MonotonicMs(); }

float ITools::GetGameTime()
{
    CTimeManager* tm = TimeManager();
    return tm != nullptr ? float(double(tm->GetGameTime()) * 1e-6) : 0.0f;
}

float ITools::GetTimeDelta()
{
    CTimeManager* tm = TimeManager();
    return tm != nullptr ? tm->GetLastStep() : 0.0f;
}

int32_t ITools::GetMaxTimeStep()
{
    CTimeManager* tm = TimeManager();
    return tm != nullptr ? tm->GetMaxStepMs() : 0;
}

void ITools::SetMaxTimeStep(int32_t ms)
{
    if (CTimeManager* tm = TimeManager())
        tm->SetMaxStepMs(ms);
}

void ITools::SetMaxTimeStepAlias(int32_t ms) { SetMaxTimeStep(ms); }

void ITools::SetTimeScale(float scale)
{
    if (CTimeManager* tm = TimeManager())
        tm->SetTimeScale(scale);
}

float ITools::GetTimeScale()
{
    CTimeManager* tm = TimeManager();
    return tm != nullptr ? tm->GetTimeScale() : 1.0f;
}

void ITools::SetGlobalTimeFactor(float factor) { g_GlobalTimeFactor = factor; }
float ITools::GetGlobalTimeFactor() { return g_GlobalTimeFactor; }

int32_t ITools::GetLocalTime(int32_t& year, int32_t& month, int32_t& day, int32_t& dayOfWeek, int32_t& hour,
                             int32_t& minute, int32_t& second, int32_t& millisecond)
{
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    dayOfWeek = local.tm_wday;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
    millisecond = int32_t(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return year;
}

uint32_t ITools::CalcCrc32(uint8_t* data, int32_t length)
{
    if (data == nullptr || length <= 0)
        return 0;
    return checksum::crc32(data, size_t(length));
}

uint32_t ITools::CalcFileCrc32(const ksl::string_base<char>& path, int32_t from, int32_t to)
{
    return FileCrc<uint32_t>(path, from, to, &FileRangeCrc32);
}

uint64_t ITools::CalcFileCrc64(const ksl::string_base<char>& path, int32_t from, int32_t to)
{
    return FileCrc<uint64_t>(path, from, to, &FileRangeCrc64);
}

uint32_t ITools::CalcNativeFileCrc32(const ksl::string_base<char>& path, int32_t from, int32_t to)
{
    uint32_t crc = 0;
    std::FILE* stream = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    const bool ok = stream != nullptr && StdioRangeCrc32(stream, from, to, &crc);
    if (stream != nullptr)
        std::fclose(stream);
    if (!ok) {
        LogCrcFailure(path, from, to);
        return 0;
    }
    return crc;
}

ksl::string_base<char> ITools::GetZeroRevisionText() { return ksl::string_base<char>("0"); }

ksl::string_base<char> ITools::FormatFileTime(uint64_t time, const ksl::string_base<char>* dateFormat,
                                              const ksl::string_base<char>* timeFormat)
{
    // A file time counts 100 ns steps from 1601-01-01; the locale's own
    // date and time forms stand in for the picture strings of the original.
    (void)dateFormat;
    (void)timeFormat;
    constexpr uint64_t EPOCH_DIFFERENCE_S = 11644473600ull;
    const uint64_t seconds = time / 10000000ull;
    if (seconds < EPOCH_DIFFERENCE_S)
        return {};
    const std::time_t t = std::time_t(seconds - EPOCH_DIFFERENCE_S);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return {};
    char date[256] = {};
    char clock[128] = {};
    std::strftime(date, sizeof(date), "%x", &local);
    std::strftime(clock, sizeof(clock), "%X", &local);
    ksl::string_base<char> out(date);
    out += " ";
    out += clock;
    return out;
}

ksl::string_base<char> ITools::GetUserName()
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr)
        return Limited(found->pw_name);
    return Limited(std::getenv("USER"));
}

ksl::string_base<char> ITools::GetComputerName()
{
    char name[NAME_LIMIT + 1] = {};
    if (gethostname(name, NAME_LIMIT) != 0)
        return {};
    name[NAME_LIMIT] = 0;
    return ksl::string_base<char>(name);
}

ksl::string_base<char> ITools::ReadRegistryString(const ksl::string_base<char>&, const ksl::string_base<char>&)
{
    return {};
}

bool ITools::CopyFile(const ksl::string_base<char>& from, const ksl::string_base<char>& to)
{
    if (from.empty() || to.empty())
        return false;
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // O_EXCL: an existing target is never overwritten.
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    char block[65536];
    for (;;) {
        const ssize_t n = read(in, block, sizeof(block));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, block + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    close(in);
    if (close(out) != 0)
        ok = false;
    if (!ok)
        unlink(to.c_str());
    return ok;
}

ksl::string_base<char> ITools::GetClipboardText()
{
    if (SDL_HasClipboardText() != SDL_TRUE)
        return {};
    char* text = SDL_GetClipboardText();
    ksl::string_base<char> out(text != nullptr ? text : "");
    SDL_free(text);
    return out;
}

int32_t ITools::SetClipboardText(const ksl::string_base<char>& text)
{
    if (text.empty())
        return 0;
    return SDL_SetClipboardText(text.c_str()) == 0 ? 1 : 0;
}
