/*
 * Builds the spawn specification for a session's child and starts it on the given terminal. The
 * shell is worked out first, because it serves both as the program when none is named and as the
 * value of a missing SHELL. Only a failed spawn is examined for its cause.
 */
#include "sdk/terminal/terminal_child.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <fmt/format.h>

#include "base/paths/account.h"
#include "base/paths/xdg.h"
#include "base/text/utf8.h"
#include "sdk/terminal/terminal_texts.h"

namespace vantrel::sdk::terminal {

namespace {

namespace fs = std::filesystem;

bool usable_shell(std::string_view path) {
    return !path.empty() && text::is_valid_utf8(path) && ::access(std::string(path).c_str(), X_OK) == 0;
}

fs::path working_folder(const TerminalChild& what) {
    std::error_code ignored;
    // The overload with an error code does not throw; a folder that is missing or cannot be
    // examined counts as none and leads to the home folder.
    if (fs::is_directory(what.working_folder, ignored)) return what.working_folder;
    return paths::home_dir();
}

// A failed start as the user sees it: a program that is missing or not executable is named
// with the OS text in parentheses; other failures keep the spawn's own text.
Error start_error(const std::string& program, Error error) {
    // Existence is tested first, since the execute test fails for a missing file too. Each errno
    // is read right after the access call that set it, so the text gives that call's reason, not
    // the spawn's.
    if (::access(program.c_str(), F_OK) < 0)
        return Error(fmt::format(fmt::runtime(texts::not_found), program, Error::from_errno(errno).message));
    if (::access(program.c_str(), X_OK) < 0)
        return Error(fmt::format(fmt::runtime(texts::not_executable), program, Error::from_errno(errno).message));
    return error;
}

}  // namespace

void terminal_environment(vantrel::process::SpawnSpec& spec) {
    spec.env_set.emplace_back("TERM", "xterm-256color");
    spec.env_set.emplace_back("COLORTERM", "truecolor");
    // Programs that honour NO_COLOR drop their colours when it is set, so an inherited one would
    // defeat the two settings above.
    spec.env_unset.emplace_back("NO_COLOR");
}

std::string default_shell() {
    if (const char* shell = std::getenv("SHELL"); shell && usable_shell(shell)) return shell;
    if (const auto account = paths::account_record(); account && usable_shell(account->shell)) return account->shell;
    return "/bin/sh";
}

ErrorOr<vantrel::process::Child> start_terminal_child(const TerminalChild& what, int terminal) {
    const std::string shell = default_shell();
    vantrel::process::SpawnSpec spec;
    if (what.program) {
        spec.program = what.program->string();
        spec.args = what.args;
    } else {
        spec.program = shell;
        // For "/bin/bash" argument zero becomes "-bash", the sign by which a shell knows it is a
        // login shell.
        spec.arg0 = "-" + fs::path(shell).filename().string();
    }
    if (!std::getenv("SHELL")) spec.env_set.emplace_back("SHELL", shell);
    terminal_environment(spec);
    spec.cwd = working_folder(what);
    spec.terminal = terminal;
    auto child = vantrel::process::spawn(spec);
    if (!child) return make_error(start_error(spec.program, std::move(child.error())));
    return std::move(*child);
}

}  // namespace vantrel::sdk::terminal
