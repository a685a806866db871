// Every error text the JSON reader produces, in one place so that decoders and
// tests share them. The texts follow the strict reader our peers quote; each is
// shown followed by " at line L column C" (see with_position).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vantrel::json {

// A place in the text: line from 1; column = bytes read on that line, so it is
// the 1-based column of the last byte read (0 before the first byte of a line).
struct Position {
    std::uint32_t line = 1, column = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

namespace messages {

// Syntax.
inline constexpr std::string_view trailing_characters = "trailing characters";
inline constexpr std::string_view trailing_comma = "trailing comma";
inline constexpr std::string_view eof_value = "EOF while parsing a value";
inline constexpr std::string_view eof_list = "EOF while parsing a list";
inline constexpr std::string_view eof_object = "EOF while parsing an object";
inline constexpr std::string_view eof_string = "EOF while parsing a string";
inline constexpr std::string_view expected_value = "expected value";
inline constexpr std::string_view expected_ident = "expected ident";
inline constexpr std::string_view key_must_be_a_string = "key must be a string";
inline constexpr std::string_view expected_colon = "expected `:`";
inline constexpr std::string_view expected_comma_or_brace = "expected `,` or `}`";
inline constexpr std::string_view expected_comma_or_bracket = "expected `,` or `]`";
inline constexpr std::string_view invalid_escape = "invalid escape";
inline constexpr std::string_view invalid_unicode_code_point = "invalid unicode code point";
inline constexpr std::string_view lone_leading_surrogate = "lone leading surrogate in hex escape";
inline constexpr std::string_view unexpected_end_of_hex_escape = "unexpected end of hex escape";
inline constexpr std::string_view control_character =
    "control character (\\u0000-\\u001F) found while parsing a string";
inline constexpr std::string_view invalid_number = "invalid number";
inline constexpr std::string_view number_out_of_range = "number out of range";
inline constexpr std::string_view recursion_limit_exceeded = "recursion limit exceeded";

// Typed decoding. `found` is a Node::describe() text such as "integer `5`".
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
// "unknown variant `v`, expected `a`" / "`a` or `b`" / "one of `a`, `b`, `c`".
std::string unknown_variant(std::string_view variant, std::span<const std::string_view> expected);
// "struct S with K elements" ("element" when K is 1): what a record's array form expects.
std::string struct_with_elements(std::string_view name, std::size_t count);
inline constexpr std::string_view fewer_elements = "fewer elements in array";

// Reading a command's arguments by key (call_arguments.h).
std::string missing_argument(std::string_view command, std::string_view key);
std::string invalid_argument(std::string_view command, std::string_view key, std::string_view reason);
inline constexpr std::string_view raw_body_arguments = "the call carries a raw byte body, not a JSON object";
// `found` is a Node::describe() text: "the arguments are sequence, not a JSON object".
std::string arguments_not_an_object(std::string_view found);

// message + " at line L column C".
std::string with_position(std::string_view message, Position position);

}  // namespace messages
}  // namespace vantrel::json
