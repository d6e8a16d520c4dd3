#pragma once
// A small host extern table for tests: named values of each type kind the
// tests use, and predefined variables.
#include "enginecore/expr/Values.h"
#include "enginecore/expr/Variable.h"

#include <cstring>
#include <vector>

namespace parsertest {

/// A float extern whose value is base + 10 * its argument.
class FloatValue : public parser::extern_eval<float> {
public:
    explicit FloatValue(float base) : m_Base(base) {}
    void evaluate(void*, float* out, int32_t arg, void* user) override
    {
        m_LastUser = user;
        *out = m_Base + 10.0f * float(arg);
    }
    float m_Base;
    void* m_LastUser = nullptr;
};

class BoolValue : public parser::extern_eval<bool> {
public:
    void evaluate(void*, bool* out, int32_t, void*) override { *out = m_Value; }
    bool m_Value = false;
};

class ExternTable : public parser::IExternVars {
public:
    ExternTable() = default;
    ~ExternTable() override
    {
        for (parser::variable* v : m_Predefined)
            v->release();
    }
    parser::extern_eval<bool>* find_bool(const char* name) override
    {
        return std::strcmp(name, "flag") == 0 ? &m_Flag : nullptr;
    }
    parser::extern_eval<int>* find_int(const char*) override { return nullptr; }
    parser::extern_eval<float>* find_float(const char* name) override
    {
        return std::strcmp(name, "speed") == 0 ? &m_Speed : nullptr;
    }
    parser::extern_eval<vec3>* find_vec3(const char*) override { return nullptr; }
    parser::extern_eval<vec4>* find_vec4(const char*) override { return nullptr; }
    parser::extern_eval<mtx44>* find_mtx44(const char*) override { return nullptr; }
    parser::extern_eval<ksl::string>* find_string(const char*) override { return nullptr; }
    parser::variable* get_predefined(uint32_t index) override
    {
        return index < m_Predefined.size() ? m_Predefined[index] : nullptr;
    }
    uint32_t get_predefined_count() override { return uint32_t(m_Predefined.size()); }

    /// An int variable every unit parsed with this table sees.
    void predefine(const char* name, int value)
    {
        m_Predefined.push_back(new parser::var<int>(name, new parser::node_val<int>(value)));
    }

    FloatValue m_Speed{0.5f};
    BoolValue m_Flag;
    std::vector<parser::variable*> m_Predefined;
};

} // namespace parsertest
