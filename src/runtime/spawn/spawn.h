// Starting child processes. Every program starts its children here and nowhere else.
//
// A child gets: the given program and arguments (the program is looked up on PATH,
// like execvp, when it has no "/"), the parent's environment changed as asked, no
// descriptor of the parent other than its three standard streams, every signal
// disposition at its default (also SIGPIPE, which our programs ignore), an empty
// signal mask, and /dev/null as stdin unless stdin is piped.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "runtime/spawn/child.h"

namespace vantrel::process {

enum class Stdio {
    null,     // /dev/null
    pipe,     // a pipe whose other end Child::take_stdin/stdout/stderr hands out
    inherit,  // the parent's own stream
};

struct SpawnSpec {
    std::string program;
    std::vector<std::string> args;  // argv[1..]; argv[0] is the program as given
    std::optional<std::string> arg0;  // argv[0] in place of the program (a login shell's "-sh")
    // When set, the child's whole environment (env_set and env_unset still apply on top).
    std::optional<std::vector<std::pair<std::string, std::string>>> env_replace;
    std::vector<std::pair<std::string, std::string>> env_set;  // added or overridden; wins over env_unset
    std::vector<std::string> env_unset;
    std::optional<std::filesystem::path> cwd;
    Stdio in = Stdio::null;
    Stdio out = Stdio::null;
    Stdio err = Stdio::inherit;
    bool new_process_group = false;  // the child leads a new group (see Child::kill_group)
    // The child side of a pseudo-terminal (borrowed; see pseudo_terminal.h), or -1. When set,
    // the child leads a new session and a new process group, the terminal is its controlling
    // terminal and its standard input, output and error; `in`, `out`, `err` and
    // `new_process_group` are not used.
    int terminal = -1;
    // When not 0, the child gets this signal once the thread that started it ends (Linux's
    // parent-death signal), e.g. SIGKILL for a child that must not outlive the server. The
    // thread counts, not the process: start such children from threads that live as long as
    // the program (the runtime's workers), never from the blocking pool.
    int parent_death_signal = 0;
};

// Starts the child. Returns once it has executed its program; when it could not (no
// such program, no permission, missing working folder) the error is the OS error,
// e.g. "No such file or directory (os error 2)".
//
// PATH lookup uses the child's PATH when the environment changes touch PATH (or
// env_replace is set), otherwise the parent's; "/bin:/usr/bin" when there is none.
[[nodiscard]] ErrorOr<Child> spawn(const SpawnSpec& what);

// Starts a child that nobody supervises; it is still reaped in the background when it
// exits. Piped streams are closed at once, so give it null or inherited streams.
[[nodiscard]] ErrorOr<int> spawn_detached(const SpawnSpec& what);

}  // namespace vantrel::process
