// A tmux server of one test: its own socket, no configuration, one window of a fixed size with a
// plain shell whose environment the test gives. The test types into the pane with send-keys and
// reads it back with capture-pane; waits poll the pane until a deadline.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/event_wait.h"

namespace tuiostrel::e2e {

using vantrel::test_support::kEventLimit;
using vantrel::test_support::poll_until;

class TmuxSession {
public:
    // `env`: the shell's whole environment besides PATH, HOME, TERM and the prompt.
    TmuxSession(const std::filesystem::path& home, int width, int height,
                const std::vector<std::pair<std::string, std::string>>& env = {});
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;
    ~TmuxSession();

    [[nodiscard]] bool started() const { return started_; }

    // Types `line` into the shell and presses Enter.
    void run_line(const std::string& line);
    // tmux key names: "Enter", "F1", "S-F1", "Escape", "PPage", "C-q", ...
    void send_keys(const std::vector<std::string>& keys);
    // Characters typed as they are.
    void type(const std::string& text);

    // The pane's text; with `styles`, with its SGR sequences (capture-pane -e).
    [[nodiscard]] std::string capture(bool styles = false) const;
    // A tmux format for the pane ("#{alternate_on}", "#{pane_pid}").
    [[nodiscard]] std::string display(const std::string& format) const;

    // Polls the pane until `ready` holds for it; false at the deadline.
    bool wait_for(const std::function<bool(const std::string&)>& ready, bool styles = false,
                  std::chrono::milliseconds deadline = kEventLimit) const;
    bool wait_for_text(const std::string& needle) const;

private:
    std::string tmux(std::vector<std::string> args) const;

    std::string socket_;
    bool started_ = false;
};

}  // namespace tuiostrel::e2e
