// Exit requests: from AppHandle::exit, from SIGTERM, SIGINT and SIGHUP (code 0), and when the
// last window has closed (no code). The run-event callback may hold any of them back except
// one with the restart code; an exit that passes ends the loop with its code.
#include <csignal>

#include <glib-unix.h>

#include "shell/shell_core.h"

namespace vantrel::shell::detail {
namespace {

gboolean on_termination_signal(gpointer data) {
    auto* core = static_cast<Core*>(data);
    core->request_exit(0);
    return G_SOURCE_CONTINUE;
}

}  // namespace

void Core::deliver_run_event(RunEvent& event) {
    if (run_callback) run_callback(handle(), event);
}

void Core::request_exit(std::optional<int> code) {
    if (ended || exiting) return;
    RunEvent event(RunEvent::Kind::exit_requested, code);
    deliver_run_event(event);
    if (event.exit_prevented()) return;
    finish_exit(code.value_or(0));
}

void Core::finish_exit(int code) {
    if (exiting) return;
    exiting = true;
    exit_code = code;
    destroy_all_windows();
    RunEvent event(RunEvent::Kind::exit, code);
    deliver_run_event(event);
    if (loop) g_main_loop_quit(loop);
}

void Core::install_signal_handlers() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        signal_sources.push_back(g_unix_signal_add(signal, on_termination_signal, this));
    }
}

void Core::remove_signal_handlers() {
    for (const guint source : signal_sources) g_source_remove(source);
    signal_sources.clear();
}

}  // namespace vantrel::shell::detail
