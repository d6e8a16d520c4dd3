// The expression language's scanner alone: reads the input's token stream
// to its end without a parse (every identifier a new name).
#include "FuzzSupport.h"

#include "enginecore/parser/Lexer.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietLog();
    parser::lexer* l = nullptr;
    if (parser::lexer_create(&l) != 0)
        return 0;
    std::vector<char> bytes(data, data + size);
    bytes.push_back(0);
    bytes.push_back(0);
    if (parser::lexer_scan_buffer(l, bytes.data(), bytes.size())) {
        parser::token_value value;
        // Every token consumes input; the bound only guards against a scanner
        // that stops moving, which the search then reports as a time-out.
        for (size_t n = 0; n <= size + 1; ++n) {
            const int token = parser::lexer_next_token(&value, l);
            if (token == parser::EToken::END)
                break;
            parser::lexer_line(l);
            parser::lexer_text(l);
            parser::lexer_release_value(token, &value);
        }
        parser::lexer_failed(l);
    }
    parser::lexer_destroy(l);
    return 0;
}
