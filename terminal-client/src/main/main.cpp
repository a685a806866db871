// tuiostrel: a terminal client for Ostrel screen servers.
//
//   tuiostrel -u <URL> [-d] [--insecure]
//
// Exit status: 0 when the session ended, 1 on an error ("Error: " and the error on standard
// error), 2 on a command-line error, 101 on a fatal start-up failure.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <thread>

#include "main/async_main.h"
#include "main/command_line.h"
#include "main/error_report.h"
#include "main/termination_signals.h"
#include "runtime/runtime.h"

namespace {

// One worker per processor, and at least two, so that the event pump and the application loop
// always run at the same time.
std::size_t worker_threads() { return std::max<std::size_t>(2, std::thread::hardware_concurrency()); }

int main_process(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    tuiostrel::restore_terminal_on_termination();
    tuiostrel::CommandLine command_line = tuiostrel::read_command_line(argc, argv);
    if (command_line.insecure) std::fprintf(stderr, "%s\n", std::string(tuiostrel::kInsecureWarning).c_str());

    std::optional<vantrel::rt::Runtime> runtime;
    try {
        runtime.emplace(worker_threads());
    } catch (const std::exception& error) {
        tuiostrel::fatal_stop("Failed building the Runtime", vantrel::Error(error.what()));
    }
    vantrel::ErrorOr<void> outcome = runtime->block_on(tuiostrel::async_main(std::move(command_line), &*runtime));
    runtime.reset();
    if (outcome) return 0;
    std::string report = "Error: " + tuiostrel::error_report(outcome.error()) + "\n";
    std::fputs(report.c_str(), stderr);
    std::fflush(stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) { return main_process(argc, argv); }
