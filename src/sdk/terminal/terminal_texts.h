// The texts of the terminal sessions and their commands, shared by code and tests.
#pragma once

#include <string_view>

namespace vantrel::sdk::terminal::texts {

// Receivers know the event by this name, so it has to change together with them.
inline constexpr std::string_view event_name = "application://terminal";
inline constexpr std::string_view event_window = "main";
inline constexpr std::string_view permission = "terminal:open";

inline constexpr std::string_view empty_key = "terminal key cannot be empty";
inline constexpr std::string_view args_without_command = "terminal arguments require a command";
// Texts with {} are filled through fmt::runtime where this code formats them, so the compiler does
// not check them: a placeholder without an argument throws when the text is used.
inline constexpr std::string_view create_failed = "could not create terminal: {}";
inline constexpr std::string_view start_failed = "could not start terminal process: {}";
// The first placeholder takes the program and the second the system's text; the same holds for
// not_found, and swapping them would still compile.
inline constexpr std::string_view not_executable = "Unable to spawn {} because it is not executable ({})";
inline constexpr std::string_view not_found = "Unable to spawn {} because it doesn't exist on the filesystem ({})";
inline constexpr std::string_view output_failed = "could not open terminal output: {}";
inline constexpr std::string_view input_failed = "could not open terminal input: {}";
inline constexpr std::string_view shutting_down = "application is shutting down";
// The start handler passes this on unformatted, with its placeholder still in it.
inline constexpr std::string_view start_task_failed = "terminal start task failed: {}";
// Formatted on the exit waiter's noexcept thread, where a format error would end the whole
// program.
inline constexpr std::string_view wait_failed = "could not wait for terminal process: {}";

inline constexpr std::string_view not_running = "terminal session is no longer running: {}";
inline constexpr std::string_view not_owner = "application does not own terminal {}";
// The write handler puts the session's error text here, for example that of a failed descriptor
// copy.
inline constexpr std::string_view write_failed = "could not write to terminal: {}";
inline constexpr std::string_view write_task_failed = "terminal write task failed: {}";
inline constexpr std::string_view resize_failed = "could not resize terminal: {}";
inline constexpr std::string_view resize_task_failed = "terminal resize task failed: {}";
inline constexpr std::string_view monitor_stopped = "terminal exit monitor stopped";
inline constexpr std::string_view stop_failed = "could not stop terminal: {}";
inline constexpr std::string_view did_not_end = "the process did not end after SIGKILL";
inline constexpr std::string_view stop_task_failed = "terminal stop task failed: {}";

}  // namespace vantrel::sdk::terminal::texts
