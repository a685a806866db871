// The texts of the file commands: their own failures, and the lead of a blocking task that did
// not complete ("{}" stands for the runtime's description of it).
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/text/utf8.h"

namespace vantrel::sdk::fs::texts {

// Holds the wording of the file commands' failures in three forms: finished messages, templates
// whose "{}" is filled later, and functions that build a message from its parts. Functions that
// take a path pass it through shown(), so the message stays valid UTF-8 whatever bytes the path
// has. Two different paths can therefore read alike, which makes these texts fit for display but
// not for finding the file again. Causes are inserted unchanged, so one message can be nested in
// another.
inline constexpr std::string_view empty_path = "path cannot be empty";
inline constexpr std::string_view no_parent_folder = "file path has no parent directory";
inline constexpr std::string_view not_utf8_stream = "stream did not contain valid UTF-8";
inline constexpr std::string_view variable_not_found = "environment variable not found";
// System calls take a path as a C string, which ends at the first NUL, so a path with one inside
// would name a different file.
inline constexpr std::string_view nul_in_path = "file name contained an unexpected NUL byte";

// The handlers pass these templates unformatted to run_blocking_task. They concern the task
// itself; a failure of the file operation inside it has its own text from the functions below.
inline constexpr std::string_view read_task_failed = "file read task failed: {}";
inline constexpr std::string_view write_task_failed = "file write task failed: {}";
inline constexpr std::string_view exists_task_failed = "file existence task failed: {}";
inline constexpr std::string_view read_dir_task_failed = "directory read task failed: {}";
inline constexpr std::string_view mkdir_task_failed = "directory create task failed: {}";
inline constexpr std::string_view rename_task_failed = "path rename task failed: {}";
inline constexpr std::string_view remove_dir_task_failed = "directory removal task failed: {}";
inline constexpr std::string_view open_task_failed = "file open task failed: {}";
inline constexpr std::string_view code_detection_task_failed = "VS Code detection task failed: {}";
inline constexpr std::string_view code_open_task_failed = "VS Code open task failed: {}";

// A complete message without a placeholder, unlike the task templates above.
inline constexpr std::string_view code_not_installed = "VS Code is not installed";
// Why removing the root folder or the home folder itself is refused (a path whose variable was
// unset can come out as "/").
inline constexpr std::string_view protected_folder = "refusing to remove the root folder or the home folder";

// A path inside a text: invalid UTF-8 shown as U+FFFD.
inline std::string shown(std::string_view path) { return text::from_utf8_lossy(path); }

// The cause is a whole message of its own and follows the colon as it stands.
inline std::string expansion_failed(std::string_view cause) {
    return fmt::format("could not expand file path: {}", cause);
}
// For the name "DATA" and variable_not_found this gives "error looking key 'DATA' up: environment
// variable not found". Neither part goes through shown().
inline std::string lookup_failed(std::string_view name, std::string_view reason) {
    return fmt::format("error looking key '{}' up: {}", name, reason);
}
// `quoted`: the value in double quotes, escaped.
inline std::string variable_not_unicode(std::string_view quoted) {
    // Inserted as received: quotes and escapes must already be in place, as nothing is added here.
    return fmt::format("environment variable was not valid unicode: {}", quoted);
}

// For "/a/b" and the cause "X" this gives "could not read /a/b: X"; the similar functions below
// differ in the verb.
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
// For a folder that could not be opened at all, or whose path has no system form.
inline std::string could_not_read_folder(std::string_view path, std::string_view error) {
    return fmt::format("could not read directory {}: {}", shown(path), error);
}
// Names the folder, because a failed readdir yields no entry to name.
inline std::string could_not_read_entry(std::string_view folder, std::string_view error) {
    return fmt::format("could not read directory entry in {}: {}", shown(folder), error);
}
// Takes the entry's full path, since here the entry is known and its status is what failed.
inline std::string could_not_inspect_entry(std::string_view path, std::string_view error) {
    return fmt::format("could not inspect directory entry {}: {}", shown(path), error);
}

// The path is the one asked for, even when the failure arose at a folder above it.
inline std::string could_not_create_folder(std::string_view path, std::string_view error) {
    return fmt::format("could not create directory {}: {}", shown(path), error);
}
// Both paths are converted, each on its own, so bad bytes in one leave the other as it is.
inline std::string could_not_rename(std::string_view from, std::string_view to, std::string_view error) {
    return fmt::format("could not rename {} to {}: {}", shown(from), shown(to), error);
}
inline std::string could_not_remove_folder(std::string_view path, std::string_view error) {
    return fmt::format("could not remove directory {}: {}", shown(path), error);
}
// Has no cause to add, because it reports the result of a check and not a failed call.
inline std::string path_does_not_exist(std::string_view path) {
    return fmt::format("path does not exist: {}", shown(path));
}
// Also wraps launcher_failed, so an opener that ran and failed reads "could not open <path>:
// Launcher ... failed with ...".
inline std::string could_not_open(std::string_view path, std::string_view error) {
    return fmt::format("could not open {}: {}", shown(path), error);
}
// `command_line`: each word in double quotes, separated by blanks; `wait_status`: the raw
// status the system reported for the ended program.
inline std::string launcher_failed(std::string_view command_line, int wait_status) {
    // The number is not the plain exit code: a program that exits with 1 has the wait status 256.
    return fmt::format("Launcher {} failed with {}", command_line, wait_status);
}
inline std::string could_not_open_in_code(std::string_view path, std::string_view error) {
    return fmt::format("could not open {} in VS Code: {}", shown(path), error);
}

}  // namespace vantrel::sdk::fs::texts
