#pragma once
// Collects what the log hands to its print callbacks while a test runs, and
// puts back every setting it changed when it goes. The flags pick what else
// a capture changes, so each area keeps the log set up the way its tests
// expect.
#include "vfsys/Log.h"

#include <cstdint>
#include <string>

namespace testsupport {

/// What a capture changes besides taking the console-side print callback.
struct FLogCapture {
    enum FLAGS : uint32_t {
        NONE = 0,
        CONSOLE_ONLY = 1u << 0,        ///< every label is sent to the console side
        ALL_LEVELS = 1u << 1,          ///< the global level drops to VERB
        STRIP_CR = 1u << 2,            ///< "\r\n" line ends are kept as "\n"
        CRASH_SIDE = 1u << 3,          ///< the crash-side callback is taken too, into File()
        QUIET_CRASH_CONSOLE = 1u << 4, ///< the crash side stops writing to the console
    };
};

class CLogCapture {
public:
    /// `category`, when given, has its level set to `categoryLevel` while the
    /// capture lives.
    explicit CLogCapture(uint32_t flags = FLogCapture::CONSOLE_ONLY, const char* category = nullptr,
                         Log::ELevel::TYPE categoryLevel = Log::ELevel::VERB)
        : m_Flags(flags), m_Category(category)
    {
        Text().clear();
        File().clear();
        Log::Settings& settings = Log::Settings::Instance();
        if (m_Flags & FLogCapture::CONSOLE_ONLY) {
            m_PreviousMode = _CLFilterGetMode();
            _CLFilterSetMode(CLFilterMode::CONSOLE_ONLY);
        }
        if (m_Flags & FLogCapture::ALL_LEVELS) {
            m_PreviousLevel = settings.GetLevel();
            settings.SetLevel(Log::ELevel::VERB);
        }
        m_PreviousCallback = LogSetPrintCallback((m_Flags & FLogCapture::STRIP_CR) ? &OnConsoleLines : &OnConsole);
        if (m_Flags & FLogCapture::CRASH_SIDE)
            m_PreviousCrashCallback = CrashSetPrintCallback(&OnFile);
        if (m_Category != nullptr) {
            m_PreviousCategoryLevel = settings.GetCategoryLevel(m_Category);
            settings.SetCategoryLevel(m_Category, categoryLevel);
        }
        if (m_Flags & FLogCapture::QUIET_CRASH_CONSOLE) {
            m_PreviousCrashConsole = CrashGetConsoleHandle() != nullptr;
            CrashDisableOutToConsole();
        }
    }
    ~CLogCapture()
    {
        Log::Settings& settings = Log::Settings::Instance();
        if (m_Category != nullptr)
            settings.SetCategoryLevel(m_Category, m_PreviousCategoryLevel);
        LogSetPrintCallback(m_PreviousCallback);
        if (m_Flags & FLogCapture::CRASH_SIDE)
            CrashSetPrintCallback(m_PreviousCrashCallback);
        if (m_Flags & FLogCapture::ALL_LEVELS)
            settings.SetLevel(m_PreviousLevel);
        if (m_Flags & FLogCapture::CONSOLE_ONLY)
            _CLFilterSetMode(m_PreviousMode);
        if ((m_Flags & FLogCapture::QUIET_CRASH_CONSOLE) && m_PreviousCrashConsole)
            CrashInitOutToConsole();
    }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    // The callbacks run under the writer's lock: no further locking.
    /// What the console side received.
    static std::string& Text()
    {
        static std::string s_Text;
        return s_Text;
    }
    /// What the crash side received (with FLogCapture::CRASH_SIDE).
    static std::string& File()
    {
        static std::string s_Text;
        return s_Text;
    }
    bool Contains(const std::string& part) const { return Text().find(part) != std::string::npos; }
    void Clear() { Text().clear(); }

private:
    static void OnConsole(Log::ELevel::TYPE, const char*, const char* text) { Text() += text; }
    static void OnConsoleLines(Log::ELevel::TYPE, const char*, const char* text)
    {
        for (; *text != '\0'; ++text)
            if (*text != '\r')
                Text() += *text;
    }
    static void OnFile(Log::ELevel::TYPE, const char*, const char* text) { File() += text; }

    uint32_t m_Flags;
    const char* m_Category;
    LogPrintCallback m_PreviousCallback = nullptr;
    LogPrintCallback m_PreviousCrashCallback = nullptr;
    CLFilterMode::ENUM m_PreviousMode = CLFilterMode::NORMAL;
    Log::ELevel::TYPE m_PreviousLevel = Log::ELevel::INFO;
    Log::ELevel::TYPE m_PreviousCategoryLevel = Log::ELevel::INFO;
    bool m_PreviousCrashConsole = false;
};

} // namespace testsupport
