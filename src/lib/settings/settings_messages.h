// The texts the settings store fails with, shared by the code and its tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vantrel::settings::messages {

inline constexpr std::string_view no_data_directory = "could not resolve the local application data directory";
inline constexpr std::string_view no_parent = "settings path has no parent directory";
// Reaches the user inside read_failed when the settings file is loaded: "could not read
// /a/settings.json: stream did not contain valid UTF-8".
inline constexpr std::string_view not_utf8 = "stream did not contain valid UTF-8";

// Both parameters are string views, so swapped arguments still compile and only garble the text;
// the path comes first, then the text of the underlying error.
inline std::string read_failed(std::string_view path, std::string_view error) {
    return fmt::format("could not read {}: {}", path, error);
}
inline std::string parse_failed(std::string_view path, std::string_view error) {
    return fmt::format("could not parse {}: {}", path, error);
}
// Here the number comes before the path, in the order of the sentence: 2 and "/a/settings.json"
// give "unsupported settings version 2 in /a/settings.json".
inline std::string unsupported_version(std::uint32_t version, std::string_view path) {
    return fmt::format("unsupported settings version {} in {}", version, path);
}
// Takes the folder that could not be made, not the settings file inside it.
inline std::string create_failed(std::string_view parent, std::string_view error) {
    return fmt::format("could not create {}: {}", parent, error);
}
inline std::string write_failed(std::string_view path, std::string_view error) {
    return fmt::format("could not write {}: {}", path, error);
}
inline std::string legacy_read_failed(std::string_view path, std::string_view error) {
    return fmt::format("could not read legacy settings {}: {}", path, error);
}
inline std::string legacy_parse_failed(std::string_view path, std::string_view error) {
    return fmt::format("could not parse legacy settings {}: {}", path, error);
}
inline std::string clock_before_epoch(std::string_view error) {
    return fmt::format("system clock is before the Unix epoch: {}", error);
}

}  // namespace vantrel::settings::messages
