/*
 * Puts an ExitStatus into words for messages. describe reports the exit code or else the signal,
 * and takes the signal's name from signal_name, whose empty result makes it print the number
 * alone.
 */
#include "runtime/spawn/exit_status.h"

#include <csignal>

#include <fmt/format.h>

namespace vantrel::process {

// Matches the platform's constants rather than fixed numbers. Aliases such as SIGIOT (SIGABRT) and
// SIGPOLL (SIGIO) have no case of their own, because a repeated value would not compile.
std::string signal_name(int signal) {
    switch (signal) {
        case SIGHUP: return "SIGHUP";
        case SIGINT: return "SIGINT";
        case SIGQUIT: return "SIGQUIT";
        case SIGILL: return "SIGILL";
        case SIGTRAP: return "SIGTRAP";
        case SIGABRT: return "SIGABRT";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGKILL: return "SIGKILL";
        case SIGUSR1: return "SIGUSR1";
        case SIGSEGV: return "SIGSEGV";
        case SIGUSR2: return "SIGUSR2";
        case SIGPIPE: return "SIGPIPE";
        case SIGALRM: return "SIGALRM";
        case SIGTERM: return "SIGTERM";
        case SIGSTKFLT: return "SIGSTKFLT";
        case SIGCHLD: return "SIGCHLD";
        case SIGCONT: return "SIGCONT";
        case SIGSTOP: return "SIGSTOP";
        case SIGTSTP: return "SIGTSTP";
        case SIGTTIN: return "SIGTTIN";
        case SIGTTOU: return "SIGTTOU";
        case SIGURG: return "SIGURG";
        case SIGXCPU: return "SIGXCPU";
        case SIGXFSZ: return "SIGXFSZ";
        case SIGVTALRM: return "SIGVTALRM";
        case SIGPROF: return "SIGPROF";
        case SIGWINCH: return "SIGWINCH";
        case SIGIO: return "SIGIO";
        case SIGPWR: return "SIGPWR";
        case SIGSYS: return "SIGSYS";
        default: return {};
    }
}

// The code wins if both fields are set, and core_dumped shows only beside a signal. Signal 40 with
// a core dump has no name here and gives "signal: 40 (core dumped)".
std::string ExitStatus::describe() const {
    if (code) return fmt::format("exit status: {}", *code);
    if (signal) {
        std::string text = fmt::format("signal: {}", *signal);
        if (const std::string name = signal_name(*signal); !name.empty()) text += fmt::format(" ({})", name);
        if (core_dumped) text += " (core dumped)";
        return text;
    }
    // Reached when neither field is set, as in a default-constructed status.
    return "exit status: unknown";
}

}  // namespace vantrel::process
