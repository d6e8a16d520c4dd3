#pragma once
// A published engine console for each test, with the console's notes
// collected, torn down after the test's own variables.
#include "enginecore/console/EngineConsole.h"
#include "enginecore/console/Variable.h"
#include "enginecore/console/VariableGroup.h"

#include <gtest/gtest.h>

#include <string>

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Notes().clear();
        m_Console = new CEngineConsole();
        SetEngineConsole(m_Console);
        m_Console->SetTraceHook(&OnNote);
    }
    void TearDown() override { DestroyConsole(); }

    void DestroyConsole()
    {
        if (m_Console == nullptr)
            return;
        m_Console->Shutdown();
        SetEngineConsole(nullptr);
        delete m_Console;
        m_Console = nullptr;
    }

    /// Executes a copy of `line` (the console writes into it).
    bool Execute(const std::string& line)
    {
        std::string copy = line;
        return m_Console->ExecuteLine(copy.data());
    }

    static std::string& Notes()
    {
        static std::string s_Notes;
        return s_Notes;
    }

    static std::string Display(const IVariable& v)
    {
        char16_t wide[256];
        const uint32_t n = v.GetDisplayText(wide, 256);
        return std::string(wide, wide + n);
    }

    CEngineConsole* m_Console = nullptr;

private:
    static void OnNote(const char* text) { Notes() += std::string(text) + "\n"; }
};
