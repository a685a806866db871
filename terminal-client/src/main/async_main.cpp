/*
 * Assembles a session step by step and hands it to the application loop: log, terminal, message
 * channel, transfer loop, HTTP client, event pump, then the App. The pump and the App hold senders
 * of the same channel, and the App holds its receiver; the two atomic flags are shared between
 * them through shared_ptr. When the loop fails, exit_app runs before the App and the terminal are
 * torn down. Errors from the log folder or from opening the terminal return early, while the other
 * log failures end the process on the spot.
 */
#include "main/async_main.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "api/app.h"
#include "api/app/app_loop.h"
#include "api/keys/event_pump.h"
#include "api/protocol/screen_protocol.h"
#include "component/system_clipboard.h"
#include "main/debug_log.h"
#include "net/transfer_loop.h"
#include "term/fd_write.h"
#include "term/terminal.h"

namespace tuiostrel {

namespace {

namespace asio = boost::asio;
using vantrel::ErrorOr;

// Debug mode's log: a folder that cannot be created ends the program with status 1; the other
// failures are fatal.
ErrorOr<void> start_log() {
    auto started = start_debug_log();
    if (started) return {};
    DebugLogFailure failure = std::move(started.error());
    switch (failure.kind) {
        case DebugLogFailure::Kind::create_folder:
            return std::unexpected(std::move(failure.error));
        case DebugLogFailure::Kind::open_file:
            // fatal_stop does not return, so neither this case nor the next one needs a break.
            fatal_stop("cannot open the debug log", failure.error);
        case DebugLogFailure::Kind::already_installed:
            fatal_stop(kAlreadyInstalled, failure.error);
    }
    return {};
}

// Copies that the desktop's clipboard tools cannot take go to the terminal as an escape sequence.
std::shared_ptr<Clipboard> system_clipboard() {
    TerminalWriter to_terminal = [](std::string_view bytes) { return term::write_all(STDOUT_FILENO, bytes); };
    return make_system_clipboard(ClipboardEnvironment::from_process(), std::move(to_terminal));
}

}  // namespace

void fatal_stop(std::string_view what, const vantrel::Error& error) {
    std::string line = fmt::format("{}: fatal: {}: {}\n", kProgramName, what, error.chain());
    (void)term::write_all_raw(STDERR_FILENO, line.data(), line.size());
    // Destructors, atexit handlers and stdio flushes are all skipped, so the line above goes to
    // the descriptor and not through a buffered stream.
    std::_Exit(101);
}

// The command line is taken by value so that it lives in the coroutine frame across suspensions.
// The runtime is only borrowed and must outlive the coroutine.
asio::awaitable<ErrorOr<void>> async_main(CommandLine command_line, vantrel::rt::Runtime* runtime) {
    if (command_line.debug) {
        CO_TRY(start_log());
    }
    // Opened after the log, so a log that cannot start ends the program before a Terminal object
    // exists.
    std::unique_ptr<term::Terminal> terminal = CO_TRY(term::Terminal::open(STDIN_FILENO, STDOUT_FILENO));

    auto [sender, receiver] = vantrel::rt::unbounded_channel<AppMessage>();
    // The requests wait on the loop's blocking pool, their exchanges on one worker of the runtime.
    vantrel::net::install_transfer_loop(runtime->executor().context());
    auto client = std::make_shared<const vantrel::net::HttpClient>(http_client_options(command_line.insecure));
    auto ping_enabled = std::make_shared<std::atomic<bool>>(false);
    auto stop_pump = std::make_shared<std::atomic<bool>>(false);
    // A copy, because the App below takes the original sender by move.
    AppSender pump_sender = sender;
    auto pump = vantrel::rt::spawn(runtime->executor(), event_pump(std::move(pump_sender), ping_enabled, stop_pump));

    auto app = std::make_unique<App>(App{.url = std::move(command_line.url),
                                         .client = std::move(client),
                                         .ping_enabled = std::move(ping_enabled),
                                         .sender = std::move(sender),
                                         .receiver = std::move(receiver),
                                         .stop_pump = std::move(stop_pump),
                                         .pump_task = std::move(pump),
                                         .debug = command_line.debug,
                                         .clipboard = system_clipboard()});

    asio::any_io_executor blocking(runtime->blocking_executor());
    ErrorOr<void> outcome = co_await run_app(app.get(), terminal.get(), blocking);
    if (!outcome) {
        // The exit step's own error replaces the loop's error; when the exit step succeeds, the
        // loop's error stays the result.
        ErrorOr<void> exited = co_await exit_app(app.get(), terminal.get(), blocking);
        if (!exited) outcome = std::move(exited);
    }
    // The App is destroyed while the terminal object still exists, the reverse of the order in
    // which they were made.
    app.reset();
    terminal.reset();
    co_return outcome;
}

}  // namespace tuiostrel
