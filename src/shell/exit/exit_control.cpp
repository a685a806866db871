/*
 * Takes an exit from request to loop end: a signal or the last closed window asks, the run-event
 * callback may prevent it, and finish_exit then closes the windows, announces the exit and quits
 * the loop.
 */
#include "shell/exit/exit_control.h"

#include <csignal>

#include <glib-unix.h>

namespace vantrel::shell::detail {
namespace {

gboolean on_termination_signal(gpointer data) {
    static_cast<ExitControl*>(data)->request_exit(0);
    return G_SOURCE_CONTINUE;
}

}  // namespace

void ExitControl::request_exit(std::optional<int> code) {
    if (ended_ || exiting_) return;
    RunEvent event(RunEvent::Kind::exit_requested, code);
    deliver_run_event(event);
    if (event.exit_prevented()) return;
    // A request without a code, as from the last window, ends with 0.
    finish_exit(code.value_or(0));
}

void ExitControl::finish_exit(int code) {
    if (exiting_) return;
    // Set before the windows close, so that last_window_gone during the closing starts no second
    // exit.
    exiting_ = true;
    exit_code_ = code;
    hooks_.close_windows();
    RunEvent event(RunEvent::Kind::exit, code);
    deliver_run_event(event);
    if (loop_) g_main_loop_quit(loop_);
}

void ExitControl::last_window_gone() {
    if (running_ && !exiting_) request_exit(std::nullopt);
}

void ExitControl::install_signal_handlers() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        signal_sources_.push_back(g_unix_signal_add(signal, on_termination_signal, this));
    }
}

void ExitControl::remove_signal_handlers() {
    for (const guint source : signal_sources_) g_source_remove(source);
    signal_sources_.clear();
}

}  // namespace vantrel::shell::detail
