// Internal to the JSON parser: names a syntax error the way our peers' strict
// reader does. nlohmann's lexer and parser find that the text is wrong; this reads
// again from the last point the parser accepted and says what is wrong and where.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vantrel::json::detail {

// What the parser expected after the last value or token it accepted.
enum class Expecting {
    value,         // at the start of the text
    end,           // after the top-level value
    first_element, // after `[`
    next_element,  // after a value in an array
    first_key,     // after `{`
    colon,         // after a key
    next_member,   // after a value in an object
};

struct SyntaxFault {
    std::string_view message;
    std::size_t offset;  // bytes read when the fault is seen
};

// The first fault at or after byte `from`; nullopt when the text from there on is
// well formed as far as the next value goes.
std::optional<SyntaxFault> find_syntax_fault(std::string_view text, std::size_t from, Expecting expecting);

}  // namespace vantrel::json::detail
