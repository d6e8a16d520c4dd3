#pragma once
// Reading the arguments of the host call that a call_iterator stands on.
//
// Each getter evaluates the current argument in the call iterator's current
// frame. An argument of another type, or none at the wanted position, is
// reported in category "Parser" and reads as the type's default; reading
// goes on.
//
//     parser::param_iterator p(it, 0);
//     const int count = p.get_int();
//     p.next_param();
//     const ksl::string name = p.get_string();
#include "enginecore/Export.h"
#include "enginecore/expr/Statement.h"

#include <cstdint>

namespace parser {

class call_iterator;

class ENGINE_API param_iterator {
public:
    param_iterator() = default;
    param_iterator(call_iterator& it, uint32_t index) { position(it, index); }

    /// Argument `index` (from 0) of the current host call. When the call has
    /// no such argument every field but m_It is zero, and every getter
    /// reports and returns its default.
    void position(call_iterator& it, uint32_t index);
    /// The next argument.
    void next_param();

    bool get_bool();
    int32_t get_int();
    /// Also reads an int argument, converted.
    float get_float();
    vec3 get_vec3();
    vec4 get_vec4();
    ksl::string get_string();

    /// The current argument is an int expression (false without one).
    bool is_int() const;
    /// The current argument is a float expression (false without one).
    bool is_float() const;

    /// Logs "Param %i in function %s() is not %s" for the current argument.
    void dump_error(const char* typeText) const;

    call_iterator* m_It = nullptr;
    node_list* m_ArgList = nullptr;
    node_list::link* m_Cur = nullptr;
    const call_frame* m_Frame = nullptr;
    uint32_t m_Index = 0;

private:
    template <class T>
    bool read(T& out);
};

} // namespace parser
