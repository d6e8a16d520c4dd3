#pragma once
// Log lines of the expression parser: category "Parser", written only when
// the category's level admits them, under the parser's source name.
#include "vfsys/Log.h"

namespace parser::detail {
inline constexpr const char* LOG_SOURCE = "engine\\kernel\\Parser\\ParserNodes";
inline constexpr const char* LOG_CATEGORY = "Parser";
} // namespace parser::detail

/// A line with "[function] " in front.
#define PARSER_LOG_FN(level, function, ...)                                                                            \
    do {                                                                                                               \
        if (::Log::IsEnabled((level), ::parser::detail::LOG_CATEGORY))                                                 \
            ::Log::WriteFn((level), ::parser::detail::LOG_CATEGORY, ::parser::detail::LOG_SOURCE, __LINE__,            \
                           (function), __VA_ARGS__);                                                                   \
    } while (0)

/// A line without prefix.
#define PARSER_LOG(level, ...)                                                                                         \
    do {                                                                                                               \
        if (::Log::IsEnabled((level), ::parser::detail::LOG_CATEGORY))                                                 \
            ::Log::Write((level), ::parser::detail::LOG_CATEGORY, ::parser::detail::LOG_SOURCE, __LINE__,              \
                         __VA_ARGS__);                                                                                 \
    } while (0)
