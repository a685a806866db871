/*
 * Builds the error texts that have a variable part, by formatting the caller's names and
 * found-value descriptions into fixed wording. The functions share no state and insert their
 * arguments as given, without escaping them. with_position works on a finished message, so it is
 * applied last.
 */
#include "base/json/messages.h"

#include <fmt/format.h>

namespace vantrel::json::messages {

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }

std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

std::string invalid_type(std::string_view found, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", found, expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", found, expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
    return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string unknown_variant(std::string_view variant, std::span<const std::string_view> expected) {
    // Handled first, since an empty list would otherwise fall through to the loop and end in a
    // bare "one of ".
    if (expected.empty()) return fmt::format("unknown variant `{}`, there are no variants", variant);
    std::string out = fmt::format("unknown variant `{}`, expected ", variant);
    if (expected.size() == 1) return out + fmt::format("`{}`", expected[0]);
    if (expected.size() == 2) return out + fmt::format("`{}` or `{}`", expected[0], expected[1]);
    out += "one of ";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i > 0) out += ", ";
        out += fmt::format("`{}`", expected[i]);
    }
    return out;
}

std::string struct_with_elements(std::string_view name, std::size_t count) {
    // Only a count of 1 drops the "s": 0 gives "with 0 elements".
    return fmt::format("struct {} with {} element{}", name, count, count == 1 ? "" : "s");
}

std::string missing_argument(std::string_view command, std::string_view key) {
    return fmt::format("command {} missing required key {}", command, key);
}

std::string invalid_argument(std::string_view command, std::string_view key, std::string_view reason) {
    // The text names the key before the command, the reverse of the parameter order.
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

std::string arguments_not_an_object(std::string_view found) {
    // No backticks around `found`, because a describe() text brings its own where it quotes a
    // value.
    return fmt::format("the arguments are {}, not a JSON object", found);
}

std::string with_position(std::string_view message, Position position) {
    return fmt::format("{} at line {} column {}", message, position.line, position.column);
}

}  // namespace vantrel::json::messages
