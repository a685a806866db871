/*
 * Drives a private tmux server by running the tmux client once per action through run_command. The
 * constructor starts a detached session and waits for its prompt; after that, typing and capturing
 * go through tmux(), which repeats the socket name so that each call reaches the same server. The
 * waits are built on repeated captures.
 */
#include "e2e/tuiostrel/tmux_session.h"

#include <unistd.h>

#include <atomic>

#include "e2e/tuiostrel/command_run.h"

namespace tuiostrel::e2e {

namespace {

// The pid separates test processes and the counter separates sessions within one process.
std::string unique_socket_name() {
    static std::atomic<int> counter{0};
    return "tuiostrel-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

std::string trim_line_end(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

TmuxSession::TmuxSession(const std::filesystem::path& home, int width, int height,
                         const std::vector<std::pair<std::string, std::string>>& env)
    : socket_(unique_socket_name()) {
    std::vector<std::string> args = {"new-session", "-d", "-x", std::to_string(width), "-y", std::to_string(height),
                                     "-s", "e2e", "--", "env", "-i", "PATH=/usr/bin:/bin", "HOME=" + home.string(),
                                     "TERM=screen", "PS1=$ "};
    // These must come before "sh": env takes NAME=value arguments up to the first word without
    // "=", which is the command.
    for (const auto& [name, value] : env) args.push_back(name + "=" + value);
    args.insert(args.end(), {"sh"});
    std::vector<std::string> full = {"-L", socket_, "-f", "/dev/null"};
    full.insert(full.end(), args.begin(), args.end());
    started_ = run_command("tmux", full).status == 0;
    // The shell is ready once its prompt shows (capture-pane drops the space after it).
    if (started_) started_ = wait_for([](const std::string& pane) { return pane.starts_with("$"); });
}

// Also ends the shell in the pane; the result is dropped because a destructor has no way to report
// it.
TmuxSession::~TmuxSession() { (void)run_command("tmux", {"-L", socket_, "-f", "/dev/null", "kill-server"}); }

// Returns standard output alone, so callers don't learn of a failed command's status or message.
std::string TmuxSession::tmux(std::vector<std::string> args) const {
    std::vector<std::string> full = {"-L", socket_, "-f", "/dev/null"};
    full.insert(full.end(), args.begin(), args.end());
    return run_command("tmux", full).out;
}

// Two calls, because type() sends its text literally and would write the word "Enter" instead of
// pressing the key.
void TmuxSession::run_line(const std::string& line) {
    type(line);
    send_keys({"Enter"});
}

void TmuxSession::send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "e2e"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
}

void TmuxSession::type(const std::string& text) { tmux({"send-keys", "-t", "e2e", "-l", text}); }

std::string TmuxSession::capture(bool styles) const {
    if (styles) return tmux({"capture-pane", "-p", "-e", "-t", "e2e"});
    return tmux({"capture-pane", "-p", "-t", "e2e"});
}

std::string TmuxSession::display(const std::string& format) const {
    // tmux ends the printed line with a newline, which would break comparisons such as
    // display(...) == "0".
    return trim_line_end(tmux({"display-message", "-p", "-t", "e2e", format}));
}

bool TmuxSession::wait_for(const std::function<bool(const std::string&)>& ready, bool styles,
                           std::chrono::milliseconds deadline) const {
    // Captures anew at each poll, so `ready` judges the current pane.
    return poll_until(deadline, [&] { return ready(capture(styles)); });
}

bool TmuxSession::wait_for_text(const std::string& needle) const {
    // The needle must fit within one pane row, since captured rows are separated by newlines.
    return wait_for([&](const std::string& pane) { return pane.find(needle) != std::string::npos; });
}

}  // namespace tuiostrel::e2e
