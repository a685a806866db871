// The code that runs in the child between fork and exec. It calls only
// async-signal-safe functions and allocates nothing.
#pragma once

namespace vantrel::process::detail {

struct ForkedChildSetup {
    char* const* candidates;  // NULL-terminated paths to execve in turn
    bool path_search;         // execvp rules for moving on to the next candidate
    char* const* argv;
    char* const* envp;
    const char* cwd;          // nullptr: stay where the parent is
    bool new_process_group;
    int stdio[3];             // descriptor to become fd 0, 1, 2; -1 keeps the parent's
    int error_fd;             // CLOEXEC pipe: receives errno when exec fails
};

// Sets the child up and executes the program; on failure writes errno to
// setup.error_fd and exits with status 127.
[[noreturn]] void run_forked_child(const ForkedChildSetup& setup) noexcept;

}  // namespace vantrel::process::detail
