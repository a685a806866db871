#include "main/termination_signals.h"

#include <signal.h>

#include "term/terminal.h"

namespace tuiostrel {

namespace {

// Only async-signal-safe calls: the terminal's restore writes and calls tcsetattr.
void restore_and_die(int signal_number) {
    term::restore_active_terminal();
    // SA_RESETHAND has put the default action back; the signal is delivered once we return.
    ::raise(signal_number);
}

}  // namespace

void restore_terminal_on_termination() noexcept {
    struct sigaction action {};
    action.sa_handler = restore_and_die;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        sigaddset(&action.sa_mask, signal_number);
    }
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal_number, &action, nullptr);
}

}  // namespace tuiostrel
