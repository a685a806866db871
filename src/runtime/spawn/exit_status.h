// How a child process ended.
#pragma once

#include <optional>
#include <string>

namespace vantrel::process {

struct ExitStatus {
    std::optional<int> code;    // set when the child exited on its own
    std::optional<int> signal;  // set when a signal ended it
    bool core_dumped = false;

    [[nodiscard]] bool success() const { return code == 0; }

    // "exit status: 3", "signal: 9 (SIGKILL)", "signal: 11 (SIGSEGV) (core dumped)".
    [[nodiscard]] std::string describe() const;

    friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

// "SIGKILL" for 9; empty for numbers without a name (real-time signals).
[[nodiscard]] std::string signal_name(int signal);

}  // namespace vantrel::process
