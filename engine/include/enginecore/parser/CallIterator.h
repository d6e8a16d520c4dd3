#pragma once
// Walking a parsed subtree as the sequence of its host calls.
//
// Depth-first: a subtree call is entered with its named arguments bound in a
// frame; a conditional is decided when the walk reaches it, and only the
// branch taken is visited. It stops at
// every host call (node_function); the reader compares the call's name,
// reads its arguments with param_iterator (ParamIterator.h) and calls
// advance() for the next one.
//
//     parser::call_iterator it;
//     it.start(main);
//     for (it.next(); it.m_Current != nullptr; it.advance())
//         if (name_is(it.m_Current->m_FuncName, "Light")) ...
//
// The iterator is a fixed-size record on the reader's stack; it holds no
// references (the reader keeps the subtree alive for the pass). It has room
// for 24 statement levels and 24 call levels: a subtree call that would go
// deeper (a runaway recursion) is logged and ends the walk.
#include "enginecore/Export.h"
#include "enginecore/expr/Statement.h"

#include <cstdint>

namespace parser {

class ENGINE_API call_iterator {
public:
    static constexpr int32_t MAX_LEVELS = 24;

    /// Positions before the first statement of the subtree's body; call
    /// next() (or advance()) to reach the first host call.
    void start(subtree* s);
    /// Walks the nested block of the outer iterator's current host call, in
    /// the outer iterator's current frame.
    void start_nested(const call_iterator& outer);
    /// Moves to the next host call at or after the current position;
    /// m_Current is null when the walk has ended.
    void next();
    /// Steps past the current host call, then next().
    void advance();
    /// The frame in which the current statements are evaluated.
    const call_frame* current_frame() const { return m_Frames[m_Level].m_Parent; }

    node_function* m_Current = nullptr;
    int32_t m_Depth = 0;
    node_list* m_Owners[MAX_LEVELS] = {};
    node_list::link* m_Pos[MAX_LEVELS] = {};
    int32_t m_Level = 0;
    call_frame m_Frames[MAX_LEVELS] = {};
    int32_t m_EntryDepth[MAX_LEVELS] = {};
    void* m_User = nullptr;

private:
    void start_list(node_list* body, const call_frame* parent, void* user);
    /// Ends the walk after a logged error.
    void stop();
};

} // namespace parser
