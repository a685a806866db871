// The pieces every URL reader here shares: the scheme at the start of a text, the authority
// that follows "//", and port numbers. Each reader keeps its own rules for what it accepts
// around these pieces.
#pragma once

#include <optional>
#include <string_view>

namespace vantrel::url {

bool is_alpha(char c);
bool is_digit(char c);

// A scheme: a letter, then letters, digits, "+", "-" and ".".
bool valid_scheme(std::string_view scheme);

// The scheme that the text begins with, before its ":"; nothing when it begins with none.
std::optional<std::string_view> leading_scheme(std::string_view text);

// Digits only, and no greater than 65535 (leading zeros do not count against it). An empty
// text passes: a URL may write the ":" of its port without a number.
bool valid_port_digits(std::string_view digits);

struct HostAndPort {
    std::string_view host;
    std::optional<std::string_view> port;  // what follows the ":", when there is one
};

// The host and port of an authority whose user information is already cut off. An IPv6
// address keeps its brackets; nothing when its "]" is missing or something other than a
// port follows it.
std::optional<HostAndPort> split_host_port(std::string_view authority);

// Path segments that stand for the folder itself (".", "%2e") and for its parent ("..", ".%2e",
// "%2E%2e", ...), as a browser applies them.
bool is_single_dot_segment(std::string_view segment);
bool is_double_dot_segment(std::string_view segment);

}  // namespace vantrel::url
