// Parsed units, ParseUnit and the entries that parse a file for its
// subtrees.
#include "Context.h"
#include "ParserLog.h"

#include "enginecore/parser/Lexer.h"
#include "enginecore/parser/Unit.h"

#include "vfsys/fs/File.h"
#include "vfsys/fs/Open.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <unistd.h>

namespace parser {

namespace {

/// Serialises every lookup in and append to any unit cache.
std::mutex& cache_lock()
{
    static std::mutex s_Lock;
    return s_Lock;
}

/// The largest text the scanner can address (its sizes are 32-bit signed).
constexpr uint64_t MAX_TEXT_LENGTH = 0x7FFFFFF0u;

unit* find_cached(unit_cache& cache, const char* path)
{
    std::lock_guard<std::mutex> lock(cache_lock());
    for (unit* u : cache) {
        if (same_path_nocase(u->m_Path.c_str(), path)) {
            u->add_ref();
            return u;
        }
    }
    return nullptr;
}

/// Reads the whole file into a new buffer of its length plus two zero
/// bytes; null (logged) on failure.
char* read_file(const char* path, size_t& size)
{
    fs::file f;
    if (!f.open(path, EFSMode::READ, FFSOpenFlags::NONE)) {
        PARSER_LOG_FN(Log::ELevel::WARN, "ParseUnit", "cannot open file '%s'\n", path);
        return nullptr;
    }
    const uint64_t length = f.length();
    char* buffer = nullptr;
    if (length <= MAX_TEXT_LENGTH)
        buffer = static_cast<char*>(std::malloc(size_t(length) + 2));
    if (buffer == nullptr) {
        PARSER_LOG_FN(Log::ELevel::WARN, "ParseUnit", "cannot find file '%s'\n", path);
        return nullptr;
    }
    if (length > 0 && f.read(buffer, length) != length) {
        PARSER_LOG_FN(Log::ELevel::WARN, "ParseUnit", "cannot read file '%s'\n", path);
        std::free(buffer);
        return nullptr;
    }
    f.close();
    buffer[length] = '\0';
    buffer[length + 1] = '\0';
    size = size_t(length) + 2;
    return buffer;
}

/// Reads the standard input to its end into a new buffer with two zero
/// bytes after the text; null (logged) on a read error or when the text is
/// longer than the scanner can address.
char* read_standard_input(size_t& size)
{
    size_t capacity = 16384;
    size_t length = 0;
    char* buffer = static_cast<char*>(std::malloc(capacity));
    while (buffer != nullptr) {
        if (capacity - length < 4096 + 2) {
            char* grown =
                capacity <= MAX_TEXT_LENGTH ? static_cast<char*>(std::realloc(buffer, capacity * 2)) : nullptr;
            if (grown == nullptr) {
                PARSER_LOG_FN(Log::ELevel::ERRR, "ParseUnit", "standard input too long to parse\n");
                std::free(buffer);
                return nullptr;
            }
            buffer = grown;
            capacity *= 2;
        }
        const ssize_t got = ::read(STDIN_FILENO, buffer + length, capacity - length - 2);
        if (got > 0) {
            length += size_t(got);
            if (length > MAX_TEXT_LENGTH)
                break;
        }
        else if (got == 0) {
            buffer[length] = '\0';
            buffer[length + 1] = '\0';
            size = length + 2;
            return buffer;
        }
        else if (errno != EINTR) {
            break;
        }
    }
    PARSER_LOG_FN(Log::ELevel::ERRR, "ParseUnit", "cannot read the standard input\n");
    std::free(buffer);
    return nullptr;
}

} // namespace

// ---- unit ----------------------------------------------------------------------------------

unit::unit(const char* path) : m_Path(path != nullptr ? path : "interactive") {}

unit::~unit()
{
    for (subtree* s : m_Subtrees)
        s->release();
    m_Subtrees.clear();
    for (unit* u : m_Imports)
        u->release();
    m_Imports.clear();
    release_vars(m_Exports);
}

void unit::release()
{
    if (--m_RefCount <= 0)
        delete this;
}

subtree* unit::find_function(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (subtree* s : m_Subtrees) {
        if (std::strcmp(s->m_Name.c_str(), name) == 0) {
            s->add_ref();
            return s;
        }
    }
    for (unit* u : m_Imports)
        if (subtree* s = u->find_function(name))
            return s;
    return nullptr;
}

unit* unit::find_import(const char* path) const
{
    for (unit* u : m_Imports) {
        if (same_path_nocase(u->m_Path.c_str(), path)) {
            u->add_ref();
            return u;
        }
        if (unit* deeper = u->find_import(path))
            return deeper;
    }
    return nullptr;
}

variable* unit::find_export(const char* name) const
{
    if (variable* v = find_var_ref(m_Exports, name, ETypeIndex::ANY))
        return v;
    for (unit* u : m_Imports)
        if (variable* v = u->find_export(name))
            return v;
    return nullptr;
}

uint32_t unit::export_depth(const variable* v) const
{
    for (const export_depth_entry& e : m_ExportDepths)
        if (e.m_Var == v)
            return e.m_Depth;
    for (unit* u : m_Imports)
        if (uint32_t d = u->export_depth(v); d > 1)
            return d;
    return 1;
}

void unit::collect_functions(ksl::vector<subtree*>& out) const
{
    for (subtree* s : m_Subtrees) {
        s->add_ref();
        out.push_back(s);
    }
    for (unit* u : m_Imports)
        u->collect_functions(out);
}

// ---- parsing -------------------------------------------------------------------------------

unit* parse_unit(const char* path, const char* text, size_t length, IExternVars* externs, unit_cache* cache,
                 bool no_cache, void* user, const context* importer)
{
    // Without a path and a text the unit is read from the standard input
    // and named "interactive"; what it holds is kept even after an error.
    const bool interactive = text == nullptr && path == nullptr;
    const bool fromFile = text == nullptr && !interactive;
    if (fromFile && cache != nullptr)
        if (unit* cached = find_cached(*cache, path))
            return cached;

    unit* u = new unit(path);
    context* ctx = new context(u, externs, cache, importer);
    ctx->start_block(nullptr);
    if (externs != nullptr) {
        // The count is asked again after each variable: the table may grow.
        for (uint32_t i = 0; i < externs->get_predefined_count(); ++i) {
            if (variable* v = externs->get_predefined(i)) {
                v->add_ref();
                insert_var(ctx->m_Blocks[0].m_Vars, v);
            }
        }
    }

    size_t size = 0;
    char* buffer = nullptr;
    if (interactive) {
        buffer = read_standard_input(size);
    }
    else if (fromFile) {
        buffer = read_file(path, size);
    }
    else if (length <= MAX_TEXT_LENGTH) {
        buffer = static_cast<char*>(std::malloc(length + 2));
        if (buffer != nullptr) {
            std::memcpy(buffer, text, length);
            buffer[length] = buffer[length + 1] = '\0';
            size = length + 2;
        }
    }
    if (buffer == nullptr) {
        if (!fromFile && !interactive)
            PARSER_LOG_FN(Log::ELevel::WARN, "ParseUnit", "cannot find file '%s'\n", u->m_Path.c_str());
        delete ctx;
        u->release();
        return nullptr;
    }

    lexer* lex = nullptr;
    int result = 1;
    int line = 0;
    if (lexer_create(&lex) == 0) {
        lexer_set_context(lex, ctx);
        if (lexer_scan_buffer(lex, buffer, size))
            result = grammar_parse(lex, ctx, user);
        line = lexer_line(lex);
        lexer_destroy(lex);
    }
    std::free(buffer);

    if (result != 0 || ctx->m_Error != 0) {
        PARSER_LOG_FN(Log::ELevel::ERRR, "ParseUnit", "syntax error in '%s' line %d\n", u->m_Path.c_str(), line);
    }
    if ((result != 0 || ctx->m_Error != 0) && !interactive) {
        delete ctx;
        u->release();
        return nullptr;
    }

    ctx->publish_exports();
    ctx->end_block();
    delete ctx;

    if (fromFile && cache != nullptr && !no_cache) {
        std::lock_guard<std::mutex> lock(cache_lock());
        u->add_ref();
        cache->push_back(u);
    }
    return u;
}

subtree* load_function(const char* path, const char* name, bool check_exists, void* user, IExternVars* externs)
{
    if (check_exists && !fs::exists(path))
        return nullptr;
    unit* u = ParseUnit(path, externs, nullptr, true, user);
    if (u == nullptr)
        return nullptr;
    if (name == nullptr) {
        if (u->m_Subtrees.empty()) {
            u->release();
            return nullptr;
        }
        name = u->m_Subtrees.front()->m_Name.c_str();
    }
    subtree* s = u->find_function(name);
    if (s != nullptr)
        s->m_User = user;
    u->release();
    return s;
}

bool load_all_functions(ksl::vector<subtree*>& out, const char* path)
{
    out.clear();
    unit* u = ParseUnit(path, nullptr, nullptr, true, nullptr);
    if (u == nullptr)
        return false;
    u->collect_functions(out);
    for (subtree* s : out)
        s->m_User = nullptr;
    u->release();
    return true;
}

unit* parse_unit_text(const char* text, size_t length, const char* name, IExternVars* externs, unit_cache* cache,
                      void* user)
{
    return parse_unit(name, text != nullptr ? text : "", text != nullptr ? length : 0, externs, cache, true, user,
                      nullptr);
}

} // namespace parser

parser::unit* ParseUnit(const char* path, parser::IExternVars* externs, parser::unit_cache* cache, bool no_cache,
                        void* user)
{
    return parser::parse_unit(path, nullptr, 0, externs, cache, no_cache, user, nullptr);
}
