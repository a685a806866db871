// Exit requests: from AppHandle::exit, from SIGTERM, SIGINT and SIGHUP (code 0), and when the
// last window has closed (no code). The run-event callback may hold any of them back except
// one with the restart code; an exit that passes ends the loop with its code. Main thread.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <glib.h>

#include "shell/run_event.h"

namespace vantrel::shell::detail {

// What the exit control asks of the rest of the shell.
struct ExitHooks {
    // Hands a run event to the program's callback.
    std::function<void(RunEvent& event)> deliver;
    // Destroys every window of an exit that has passed.
    std::function<void()> close_windows;
};

class ExitControl {
public:
    explicit ExitControl(ExitHooks hooks) : hooks_(std::move(hooks)) {}
    ExitControl(const ExitControl&) = delete;
    ExitControl& operator=(const ExitControl&) = delete;

    // The loop that an exit ends; null outside App::run.
    void attach_loop(GMainLoop* loop) { loop_ = loop; }
    // The configured windows are up and the set-up step runs: from now on, the last window's
    // close asks to exit.
    void mark_running() { running_ = true; }
    // The loop has returned: nothing more is requested.
    void mark_ended() { ended_ = true; }

    [[nodiscard]] bool exiting() const { return exiting_; }
    [[nodiscard]] bool ended() const { return ended_; }
    [[nodiscard]] int exit_code() const { return exit_code_; }

    void deliver_run_event(RunEvent& event) { hooks_.deliver(event); }
    void request_exit(std::optional<int> code);
    // Ends the loop with `code`; no run event may hold it back.
    void finish_exit(int code);
    // The last window has gone.
    void last_window_gone();
    // The windows are going with the shell itself: nothing asks to exit any more.
    void mark_exiting() { exiting_ = true; }

    void install_signal_handlers();
    void remove_signal_handlers();

private:
    ExitHooks hooks_;
    GMainLoop* loop_ = nullptr;
    bool running_ = false;
    bool exiting_ = false;
    bool ended_ = false;
    int exit_code_ = 0;
    std::vector<guint> signal_sources_;
};

}  // namespace vantrel::shell::detail
