/*
 * Drives one subsystem process from its first control message to its last, reporting each phase to
 * the host as it goes. Once the arguments and agent paths resolve, it spawns the HTTP server and
 * waits for the bind report before it announces readiness. From then on a single channel carries
 * both the server's end and the input events, so one coroutine decides everything in arrival
 * order. A stop command or the end of input requests shutdown. The tail then stops running
 * commands, awaits the server task and drains the handlers, in that order, before the final
 * message.
 */
#include "bin/tov-subsystem/run_subsystem.h"

#include <unistd.h>

#include <variant>

#include <boost/asio/this_coro.hpp>
#include <fmt/format.h>

#include "base/text/utf8.h"
#include "bin/tov-subsystem/command_line.h"
#include "bin/tov-subsystem/log_categories.h"
#include "bin/tov-subsystem/login_command.h"
#include "bin/tov-subsystem/protocol.h"
#include "bin/tov-subsystem/stdin_lines.h"
#include "net/transfer_loop.h"
#include "runtime/blocking.h"
#include "runtime/channel.h"
#include "runtime/task.h"
#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/server/http/server.h"
#include "subsystems/tov/server/shutdown.h"
#include "subsystems/tov/server/tov_server.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

// What the command loop waits for: the end of the server task, or standard input.
struct ServerEnded {
    // Two layers of failure: the outer one means the task itself failed, the inner one is the
    // error the server returned. Check the outer one before looking inside.
    rt::TaskResult<ErrorOr<void>> result;
};
using LoopEvent = std::variant<ServerEnded, StdinEvent>;

std::string task_failure_text(const rt::TaskFailure& failure) {
    return "TOV server task failed: " + failure.description;
}

// Runs the server and reports its end on the loop's channel, whatever it was.
asio::awaitable<void> watch_server(rt::TaskHandle<ErrorOr<void>> server, rt::Sender<LoopEvent> events) {
    // A failed join arrives as a value, so the event is sent in that case too and the loop is not
    // left waiting for it.
    auto result = co_await server.join();
    events.send(ServerEnded{std::move(result)});
}

void setup_logging() {
    log::setup({.env_var = "SPDLOG_LEVEL",
                .default_filter = "tov_subsystem=info,vantrel=info,http_request=info",
                .static_max = log::Level::info,
                .threaded_output = true});
}

}  // namespace

asio::awaitable<ErrorOr<void>> run_subsystem(std::vector<std::string> args, rt::Runtime* runtime, TovServer& server) {
    setup_logging();
    // Sent before the arguments are parsed, so the host sees a start even when the next thing it
    // gets is a fatal error.
    CO_TRY(emit_control_message(starting_message()));

    auto parsed = parse_command_line(args);
    if (!parsed) {
        CO_TRY(emit_fatal_error(parsed.error().message));
        co_return make_error(parsed.error());
    }
    auto project_dir = choose_project_dir(std::move(*parsed));
    CO_TRY(emit_control_message(status_message()));

    auto state = resolve_agent_paths(project_dir);
    if (!state) {
        CO_TRY(emit_fatal_error(state.error().message));
        co_return make_error(state.error());
    }

    // Carries the outcome of binding once: an endpoint on success, a text on failure. An empty
    // receive means no report was sent.
    auto [report_tx, report_rx] = rt::oneshot<BindReport>();

    // This and the transfer loop are put in place before the server is spawned, so its tasks find
    // them there from their first step.
    rt::set_blocking_executor(runtime->blocking_executor());
    net::install_transfer_loop(runtime->executor().context());
    auto executor = co_await asio::this_coro::executor;
    // The shutdown subscription is made here, as an argument, so it exists before the server runs
    // and before this coroutine can request a shutdown.
    auto serving = rt::spawn(executor, serve_http(server, std::move(*state), server.shutdown.subscribe(),
                                                  std::move(report_tx),
                                                  [runtime]() -> asio::any_io_executor { return runtime->executor(); }));
    auto [events_tx, events_rx] = rt::unbounded_channel<LoopEvent>();
    rt::spawn(executor, watch_server(std::move(serving), events_tx));

    // Waits for the server task to end, whatever it returns (standard input is not read).
    auto wait_server_end = [&]() -> asio::awaitable<ServerEnded> {
        // Takes events from the same channel as the command loop and drops those that are not the
        // server's end, so it must not run alongside that loop.
        for (;;) {
            auto event = co_await events_rx.receive();
            if (event && std::holds_alternative<ServerEnded>(*event)) co_return std::get<ServerEnded>(std::move(*event));
        }
    };

    auto report = co_await report_rx.receive();
    if (!report || std::holds_alternative<std::string>(*report)) {
        std::string text = report ? std::get<std::string>(*report) : "TOV server stopped before it became ready";
        CO_TRY(emit_fatal_error(text));
        // The server task may still be winding down after a failed bind; completion is signalled
        // only once it has really ended.
        co_await wait_server_end();
        signal_server_completion(server);
        co_return make_error(text);
    }
    const auto& bound = std::get<asio::ip::tcp::endpoint>(*report);
    CO_TRY(emit_control_message(ready_message(fmt::format("{}:{}", bound.address().to_string(), bound.port()))));

    // The sink runs on the reader's thread and does nothing but send, which keeps all command
    // handling in this coroutine. Commands written before readiness simply wait in the stream.
    StdinLines stdin_lines(STDIN_FILENO, [tx = events_tx](StdinEvent e) mutable { tx.send(std::move(e)); });
    // The first ask. Each branch below that keeps the loop going must ask once more, or no further
    // command would arrive.
    stdin_lines.request();
    for (bool stopping = false; !stopping;) {
        auto event = co_await events_rx.receive();
        if (!event) co_return make_error("TOV server stopped unexpectedly");
        if (auto* ended = std::get_if<ServerEnded>(&*event)) {
            // No shutdown has been requested yet at this point, since a request ends the loop, so
            // even a successful return counts as an unexpected stop. A failed task gives its
            // description, a returned error its own message.
            std::string message = !ended->result         ? task_failure_text(ended->result.error())
                                  : *ended->result        ? std::string("TOV server stopped unexpectedly")
                                                          : ended->result->error().message;
            CO_TRY(emit_fatal_error(message));
            signal_server_completion(server);
            co_return make_error(message);
        }
        auto& input = std::get<StdinEvent>(*event);
        switch (input.kind) {
            case StdinEvent::Kind::read_error:
                co_return make_error(std::move(input.error));
            // A host that goes away closes the pipe, so the end of input stops the server just as
            // "stop" does, but without a stopping message.
            case StdinEvent::Kind::end:
                log::info(kShellLog, "subsystem stdin closed; starting graceful shutdown");
                request_server_shutdown(server);
                stopping = true;
                break;
            case StdinEvent::Kind::line: {
                if (text::is_blank(input.line)) {
                    stdin_lines.request();
                    break;
                }
                auto command = parse_subsystem_command(input.line);
                if (!command) {
                    log::warn(kShellLog, "ignored invalid subsystem command", {{"error", command.error().message}});
                    stdin_lines.request();
                    break;
                }
                log::info(kShellLog, "TOV subsystem control message",
                          {{"direction", "received"}, {"peer", "subsystem-host"}, {"message_type", command->event}});
                if (command->event == "stop") {
                    // Announced before the shutdown is requested. The break leaves only the
                    // switch; the flag ends the loop, and with no new ask nothing more is read.
                    CO_TRY(emit_control_message(stopping_message()));
                    request_server_shutdown(server);
                    stopping = true;
                    break;
                }
                if (command->event == "login") {
                    // Receives the whole raw line, not the parsed command.
                    deliver_login_callback(server.agent.logins, input.line);
                    stdin_lines.request();
                    break;
                }
                log::debug(kShellLog, "ignored subsystem command", {{"event", command->event}});
                stdin_lines.request();
                break;
            }
        }
    }

    // Commands that are still running would hold their requests, and with them the server's
    // end, for as long as they run.
    co_await server.commands.stop_all();
    auto ended = co_await wait_server_end();
    if (!ended.result) co_return make_error(task_failure_text(ended.result.error()));
    // Must precede the wait for completion below, because this same coroutine does both. The drain
    // between them has a time limit, so a stuck handler delays the stop but cannot block it for
    // good.
    signal_server_completion(server);
    co_await wait_for_handler_drain(server);
    co_await wait_for_server_completion(server);
    // The server's own error is returned only after the drain, and in that case no stopped message
    // is sent.
    if (!*ended.result) co_return make_error(ended.result->error());
    CO_TRY(emit_control_message(stopped_message()));
    co_return ErrorOr<void>{};
}

}  // namespace vantrel::tov
