#pragma once
// Parsing texts in tests, reading their exported values and collecting
// what the log writes meanwhile.
#include "enginecore/expr/Variable.h"
#include "enginecore/parser/Unit.h"

#include "LogCapture.h"
#include "vfsys/Log.h"

#include <cstring>
#include <string>

namespace parsertest {

/// Collects what the log writes to its console side while it lives, lines
/// ending in "\n", with every label sent to the console and every level let
/// through.
class LogCapture : public testsupport::CLogCapture {
public:
    LogCapture()
        : CLogCapture(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS |
                      testsupport::FLogCapture::STRIP_CR)
    {
    }
};

/// Owns one reference to a unit.
class UnitRef {
public:
    explicit UnitRef(parser::unit* u = nullptr) : m_Unit(u) {}
    ~UnitRef()
    {
        if (m_Unit != nullptr)
            m_Unit->release();
    }
    UnitRef(const UnitRef&) = delete;
    UnitRef& operator=(const UnitRef&) = delete;
    parser::unit* get() const { return m_Unit; }
    parser::unit* operator->() const { return m_Unit; }
    explicit operator bool() const { return m_Unit != nullptr; }

private:
    parser::unit* m_Unit;
};

inline parser::unit* parse(const std::string& text, parser::IExternVars* externs = nullptr,
                           const char* name = "test.scr")
{
    return parser::parse_unit_text(text.data(), text.size(), name, externs, nullptr, nullptr);
}

/// The value of an exported variable of type T, evaluated with no frame.
template <class T>
bool exported_value(parser::unit* u, const char* name, T& out)
{
    parser::variable* v = u->find_export(name);
    if (v == nullptr)
        return false;
    const bool typed = v->m_Type == parser::type_index_of<T>;
    if (typed)
        static_cast<parser::var<T>*>(v)->evaluate(nullptr, &out, nullptr, nullptr);
    v->release();
    return typed;
}

} // namespace parsertest
