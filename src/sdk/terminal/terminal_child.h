// What a terminal session's child is and how it starts: the default shell or a program of the
// application's package, its working folder and its environment, on the child side of the
// session's pseudo-terminal.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "runtime/spawn/child.h"
#include "runtime/spawn/spawn.h"

namespace vantrel::sdk::terminal {

// The fixed changes to a terminal child's environment: TERM "xterm-256color", COLORTERM
// "truecolor", no NO_COLOR.
void terminal_environment(vantrel::process::SpawnSpec& spec);

// SHELL when it is UTF-8 and executable for us; else the account's login shell under the same
// conditions; else /bin/sh.
[[nodiscard]] std::string default_shell();

struct TerminalChild {
    // A canonical program path of the package, with its arguments; none: the default shell.
    std::optional<std::filesystem::path> program;
    std::vector<std::string> args;
    std::filesystem::path working_folder;  // the application's root folder
};

// Starts the child on `terminal` (the child side), leading a session of its own, with our
// environment changed by terminal_environment and SHELL set to the default shell unless we have
// one. The default shell starts as a login shell ("-" and its name as argument zero). The
// working folder is `working_folder` when it is a folder, else the home folder. A program that
// is missing or not executable fails with "Unable to spawn ...".
[[nodiscard]] ErrorOr<vantrel::process::Child> start_terminal_child(const TerminalChild& what, int terminal);

}  // namespace vantrel::sdk::terminal
