#pragma once
// Helpers of the keyword script tests: the script errors are collected
// through the start-up validator (each as its location and "line: message"),
// texts are built as wide strings, and fixture files go to a fresh folder.
#include "vfsys/StartupValidator.h"
#include "vfsys/script/ParserWrapper.h"
#include "vfsys/script/TCParse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

namespace scripttest {

struct SIssue {
    std::string m_Location;
    std::string m_Text;
};

/// Records every script error while it lives.
class IssueRecorder {
public:
    IssueRecorder()
    {
        Issues().clear();
        static const SValidatorOps s_Ops = {&OnRegister, &OnAdd};
        SetValidatorOps(&s_Ops);
        g_StartupValidator = reinterpret_cast<CValidator*>(this);
    }
    ~IssueRecorder()
    {
        g_StartupValidator = nullptr;
        SetValidatorOps(nullptr);
    }

    static std::vector<SIssue>& Issues()
    {
        static std::vector<SIssue> s_Issues;
        return s_Issues;
    }

    /// The message part of issue `i` (after the source line and ": ").
    static bool EndsWith(size_t i, const std::string& message)
    {
        if (i >= Issues().size())
            return false;
        const std::string& text = Issues()[i].m_Text;
        const std::string tail = ": " + message;
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    /// Index of the first issue whose message is `message`, or -1.
    static int Find(const std::string& message)
    {
        for (size_t i = 0; i < Issues().size(); ++i)
            if (EndsWith(i, message))
                return static_cast<int>(i);
        return -1;
    }

private:
    static CValidationIssueTemplate* OnRegister(CValidator*, const char* name, int32_t severity, void*)
    {
        EXPECT_STREQ(name, "CTCParse error");
        EXPECT_EQ(severity, 1);
        return reinterpret_cast<CValidationIssueTemplate*>(0x1);
    }
    static void OnAdd(CValidator*, CValidationIssueTemplate*, const CRTTIObject* object, const char* location,
                      const char* text)
    {
        EXPECT_EQ(object, nullptr);
        Issues().push_back(SIssue{location, text});
    }
};

inline std::u16string Wide(const std::string& text)
{
    std::u16string out;
    for (unsigned char c : text)
        out.push_back(static_cast<char16_t>(c));
    return out;
}

/// A fresh folder for fixture files, removed with its files afterwards.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/scripttestXXXXXX";
        const char* made = mkdtemp(pattern);
        m_Path = made != nullptr ? made : "/tmp";
    }
    ~TempFolder()
    {
        for (const std::string& file : m_Files)
            std::remove(file.c_str());
        rmdir(m_Path.c_str());
    }
    /// Writes a file and returns its full path.
    std::string Write(const std::string& name, const std::string& content)
    {
        const std::string path = m_Path + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
        m_Files.push_back(path);
        return path;
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
    std::vector<std::string> m_Files;
};

} // namespace scripttest
