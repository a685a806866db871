// A child process of a test watched by the test's waits (event_wait.h): once it has ended, the
// waits end with how it ended, its exit status and the end of its standard error.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/spawn/child.h"
#include "runtime/spawn/exit_status.h"
#include "support/event_wait.h"

namespace vantrel::test_support {

// How much of a program's standard error the description keeps: its last lines up to this size.
inline constexpr std::size_t kErrorTailBytes = 4000;

// "vantrel (pid 42) ended: exit status: 1; its standard error ends with:\n<last lines>".
inline std::string describe_program_end(std::string_view name, int pid, const process::ExitStatus& status,
                                        std::string_view error_output) {
    std::string text = std::string(name) + " (pid " + std::to_string(pid) + ") ended: " + status.describe();
    if (error_output.empty()) return text + "; its standard error is empty";
    if (error_output.size() > kErrorTailBytes) {
        error_output.remove_prefix(error_output.size() - kErrorTailBytes);
        if (const auto line_end = error_output.find('\n'); line_end != std::string_view::npos)
            error_output.remove_prefix(line_end + 1);
    }
    return text + "; its standard error ends with:\n" + std::string(error_output);
}

// Watches `child` for the waits. The watch reaps it once it has ended and keeps its status in
// `status`, which its owner reads too; `error_output` gives the child's standard error, once
// its stream has ended or after a bound. The child and the status must outlive the watch.
inline std::unique_ptr<ProgramWatch> watch_child(std::string name, process::Child& child,
                                                 std::optional<process::ExitStatus>& status,
                                                 std::function<std::string()> error_output) {
    return std::make_unique<ProgramWatch>(
        [name = std::move(name), &child, &status, error_output = std::move(error_output)]() -> std::optional<std::string> {
            if (!status) {
                auto waited = child.try_wait();
                if (waited && *waited) status = **waited;
            }
            if (!status) return std::nullopt;
            return describe_program_end(name, child.pid(), *status, error_output());
        });
}

}  // namespace vantrel::test_support
