#pragma once
// Helpers of the keyword script tests: the script errors are collected
// through the start-up validator (each as its location and "line: message"),
// texts are built as wide strings, and fixture files go to the root folder of
// a file system started for the test (the reader opens scripts through it).
#include "FsRoot.h"
#include "vfsys/StartupValidator.h"
#include "vfsys/fs/WholeFile.h"
#include "vfsys/script/ParserWrapper.h"
#include "vfsys/script/TCParse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

/// The file system started on a fresh root folder for fixture files, shut
/// down and removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        EXPECT_TRUE(m_Root.Start());
        m_Path = m_Root.Root();
        m_Path.pop_back(); // no final "/"
    }
    /// Writes a file through the file system and returns its full path.
    std::string Write(const std::string& name, const std::string& content)
    {
        const std::string path = m_Path + "/" + name;
        EXPECT_TRUE(fs::save_binary_file(content.data(), content.size(), path.c_str())) << path;
        return path;
    }
    const std::string& Path() const { return m_Path; }

private:
    fstest::CFsRoot m_Root;
    std::string m_Path;
};

} // namespace scripttest
