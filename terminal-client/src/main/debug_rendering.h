// How the trace events write values: strings quoted with backslash escapes, JSON values, forms
// and header lists in their structural form, and the local time stamps inside messages.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tuiostrel {

// "a\"b\n" for a"b and a line feed: double quotes; \" \\ \n \r \t and \0 escaped, other control
// characters as \u{xx}; everything else, non-ASCII included, as it is. Invalid UTF-8 bytes come out
// as U+FFFD.
std::string debug_quoted(std::string_view text);

// Null, Bool(true), Number(5), String("x"), Array [..], Object {"key": ..} (members by key).
std::string render_json(const nlohmann::json& value);

// {"key": "value", ...}
std::string render_form(const std::map<std::string, std::string>& form);

// {"name": "value", ...}, names as given (the HTTP layer gives them in lower case), in order.
std::string render_header_fields(const std::vector<std::pair<std::string, std::string>>& fields);

// The local date and time as "%Y-%m-%d-%H-%M-%S"; also the debug log's file name.
std::string local_timestamp(std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

}  // namespace tuiostrel
