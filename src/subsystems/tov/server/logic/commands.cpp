#include "subsystems/tov/server/logic/commands.h"

#include <functional>

#include "base/json/value.h"
#include "base/text/utf8.h"
#include "runtime/blocking.h"
#include "runtime/spawn/spawn.h"
#include "subsystems/tov/server/logic/command_capture.h"
#include "subsystems/tov/server/logic/running_commands.h"

namespace vantrel::tov {

namespace {

// The command text: what follows the last "cmd=", when the text holds one.
std::string command_text(const std::optional<std::string>& cmd) {
    std::string text = cmd.value_or("");
    if (auto at = text.rfind("cmd="); at != std::string::npos) text = text.substr(at + 4);
    return text;
}

}  // namespace

std::string write_server_response(const ServerResponse& response) {
    json::OrderedValue out = json::OrderedValue::object();
    out["success"] = response.success;
    out["message"] = response.message;
    return json::write(out);
}

boost::asio::awaitable<ServerResponse> run_shell_command(RunningCommands& running, Info info,
                                                         std::optional<Uuid> conn_id) {
    process::SpawnSpec spec;
    spec.program = "sh";
    spec.args = {"-c", command_text(info.cmd)};
    spec.env_set = {{"VANTREL_COOKIE", info.cookie.value_or("")},
                    {"VANTREL_CONN_ID", conn_id ? conn_id->to_string() : std::string{}}};
    // Commands never share the server's standard streams (they carry its line protocol).
    spec.in = process::Stdio::null;
    // Each command leads a group of its own: a stop of the server ends a waited-for command
    // together with what it started, and a kill of the server's group leaves background
    // commands alone.
    spec.new_process_group = true;
    if (!info.wait.value_or(false)) {
        // A background start: nobody reads its output or waits for it, so it gets the null
        // device for every stream, and the reaper collects it when it ends.
        spec.out = process::Stdio::null;
        spec.err = process::Stdio::null;
        auto started = process::spawn_detached(spec);
        if (!started) co_return ServerResponse{false, "Error: " + started.error().message};
        co_return ServerResponse{true, ""};
    }
    spec.out = process::Stdio::pipe;
    spec.err = process::Stdio::pipe;
    // Listed from before its start until its capture has ended, so that a stop of the server
    // ends it first. The job holds the listing: a request that is dropped leaves the command
    // running, and listed.
    auto listed = std::make_shared<std::optional<RunningCommands::Registration>>(running.reserve());
    auto child = process::spawn(spec);
    if (!child) co_return ServerResponse{false, "Error: " + child.error().message};
    auto shared = std::make_shared<process::Child>(std::move(*child));
    (*listed)->attach(shared);
    std::function<ErrorOr<CapturedCommand>()> job = [shared, listed, stop_fd = running.stop_fd()] {
        auto captured = capture_command(*shared, stop_fd);
        listed->reset();
        return captured;
    };
    auto captured = co_await rt::run_blocking(std::move(job));
    if (!captured) co_return ServerResponse{false, "Error: " + captured.error().message};
    if (captured->status.code == 0) co_return ServerResponse{true, text::from_utf8_lossy(captured->out)};
    co_return ServerResponse{false, text::from_utf8_lossy(captured->err)};
}

}  // namespace vantrel::tov
