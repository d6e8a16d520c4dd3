#pragma once
// Collects what the log writes to its console-side print callback while the
// fixture lives, with every label sent to the console.
#include "vfsys/Log.h"

#include <string>

class LogCapture {
public:
    LogCapture()
    {
        s_Text.clear();
        m_PreviousMode = _CLFilterGetMode();
        _CLFilterSetMode(CLFilterMode::CONSOLE_ONLY);
        m_PreviousCallback = LogSetPrintCallback(&LogCapture::Print);
    }
    ~LogCapture()
    {
        LogSetPrintCallback(m_PreviousCallback);
        _CLFilterSetMode(m_PreviousMode);
    }
    const std::string& Text() const { return s_Text; }
    bool Contains(const std::string& part) const { return s_Text.find(part) != std::string::npos; }

private:
    static void Print(Log::ELevel::TYPE, const char*, const char* text) { s_Text += text; }

    static inline std::string s_Text;
    LogPrintCallback m_PreviousCallback = nullptr;
    CLFilterMode::ENUM m_PreviousMode = CLFilterMode::NORMAL;
};
