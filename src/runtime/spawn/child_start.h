// Starting the child's program with posix_spawn. Its attributes and file actions give the
// child every signal disposition at its default, an empty signal mask, a process group of
// its own when asked, its standard streams, its working folder and no other descriptor of
// the parent; the child runs no code of ours before its program.
//
// A child with a parent-death signal or a terminal needs calls of its own between the spawn and its
// program, which posix_spawn cannot make: it starts with fork and exec, and its code between
// the two calls only async-signal-safe functions, as the parent may run other threads.
#pragma once

#include <sys/types.h>

#include <expected>

#include "runtime/spawn/exec_plan.h"

namespace vantrel::process::detail {

struct ChildSetup {
    int stdio[3];         // descriptor (3 or above) to become fd 0, 1, 2; -1 keeps the parent's
    const char* cwd;      // nullptr: stay where the parent is
    bool new_process_group;
    int parent_death_signal;  // 0: none
    int terminal;             // -1: none; else the child side of a pseudo-terminal to lead a session on
};

// Starts `plan`'s program; returns the child's pid, or the errno of the failed start (of
// exec, of chdir, or of the spawn itself). A child that failed to start is reaped already.
[[nodiscard]] std::expected<pid_t, int> start_child(ExecPlan& plan, const ChildSetup& setup);

}  // namespace vantrel::process::detail
