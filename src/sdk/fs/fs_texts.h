// The texts of the file commands: their own failures, and the lead of a blocking task that did
// not complete ("{}" stands for the runtime's description of it).
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/text/utf8.h"

namespace vantrel::sdk::fs::texts {

inline constexpr std::string_view empty_path = "path cannot be empty";
inline constexpr std::string_view no_parent_folder = "file path has no parent directory";
inline constexpr std::string_view not_utf8_stream = "stream did not contain valid UTF-8";
inline constexpr std::string_view variable_not_found = "environment variable not found";
inline constexpr std::string_view nul_in_path = "file name contained an unexpected NUL byte";

inline constexpr std::string_view read_task_failed = "file read task failed: {}";
inline constexpr std::string_view write_task_failed = "file write task failed: {}";
inline constexpr std::string_view exists_task_failed = "file existence task failed: {}";
inline constexpr std::string_view read_dir_task_failed = "directory read task failed: {}";

// A path inside a text: invalid UTF-8 shown as U+FFFD.
inline std::string shown(std::string_view path) { return text::from_utf8_lossy(path); }

inline std::string expansion_failed(std::string_view cause) {
    return fmt::format("could not expand file path: {}", cause);
}
inline std::string lookup_failed(std::string_view name, std::string_view reason) {
    return fmt::format("error looking key '{}' up: {}", name, reason);
}
// `quoted`: the value in double quotes, escaped.
inline std::string variable_not_unicode(std::string_view quoted) {
    return fmt::format("environment variable was not valid unicode: {}", quoted);
}

inline std::string could_not_read(std::string_view path, std::string_view error) {
    return fmt::format("could not read {}: {}", shown(path), error);
}
inline std::string could_not_create(std::string_view path, std::string_view error) {
    return fmt::format("could not create {}: {}", shown(path), error);
}
inline std::string could_not_write(std::string_view path, std::string_view error) {
    return fmt::format("could not write {}: {}", shown(path), error);
}
inline std::string could_not_install(std::string_view path, std::string_view error) {
    return fmt::format("could not install {}: {}", shown(path), error);
}
inline std::string could_not_read_folder(std::string_view path, std::string_view error) {
    return fmt::format("could not read directory {}: {}", shown(path), error);
}
inline std::string could_not_read_entry(std::string_view folder, std::string_view error) {
    return fmt::format("could not read directory entry in {}: {}", shown(folder), error);
}
inline std::string could_not_inspect_entry(std::string_view path, std::string_view error) {
    return fmt::format("could not inspect directory entry {}: {}", shown(path), error);
}

}  // namespace vantrel::sdk::fs::texts
