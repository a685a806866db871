/*
 * Runs a session as one chain of awaited steps, gathering its state in a single AgentSession. The
 * init message comes first, then the workspace, the login and the agent program, each using what
 * the earlier steps stored. A failure before the program is spawned returns at once, while
 * anything after it passes through the shutdown of the process. Once the program runs, the
 * start-up exchange yields a thread id, the page is told, and the session loop takes over.
 */
#include "subsystems/tov/agent/session.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include <boost/asio/this_coro.hpp>

#include "base/json/value.h"
#include "base/text/utf8.h"
#include "runtime/blocking.h"
#include "subsystems/tov/agent/server_messages.h"
#include "subsystems/tov/agent/session/session_loop.h"
#include "subsystems/tov/agent/session/start/app_server_command.h"
#include "subsystems/tov/agent/session/start/bootstrap_race.h"
#include "subsystems/tov/agent/session/start/init_message.h"
#include "subsystems/tov/agent/session/start/session_workspace.h"
#include "subsystems/tov/agent/session/start/start_texts.h"

namespace vantrel::tov {

namespace asio = boost::asio;
namespace texts = start_texts;

namespace {

// Built outside the coroutines: g++ 12 cannot keep brace-initialised JSON in a coroutine frame.
json::Value init_frame(const AgentSessionWorkspace& workspace) {
    // JSON text is UTF-8 but the native bytes of a path need not be, hence the lossy conversion.
    return json::Value{{"type", "bridge/init"}, {"path", text::from_utf8_lossy(workspace.history_folder.native())}};
}

json::Value session_ready_frame(const AgentSession& session) {
    return json::Value{{"type", "bridge/session-ready"},
                       {"threadId", session.thread_id},
                       {"cwd", text::from_utf8_lossy(session.session_folder.native())}};
}

std::optional<std::string> server_search_path() {
    // The value is copied at once because getenv returns a pointer into the environment, which
    // later changes can invalidate. An unset PATH gives nothing, which differs from an empty one.
    if (const char* path = std::getenv("PATH")) return std::string(path);
    return std::nullopt;
}

// The session from the started agent program on: the start-up exchange, "bridge/session-ready"
// and the running loop.
asio::awaitable<ErrorOr<void>> run_started_session(AgentSession& session, AgentSessionOptions options) {
    auto bootstrapped = co_await bootstrap_within(session, options.bootstrap_limit);
    // Two layers are unpacked: an error is returned from here, while an empty optional is an
    // ordinary end of the session.
    auto thread = CO_TRY(std::move(bootstrapped));
    if (!thread) co_return ErrorOr<void>{};  // the page went away
    log::info(texts::kSessionLog, "codex thread ready", {{"thread_id", *thread}});
    // Must precede the ready frame, which reads the id from the session, and follow the log line,
    // which reads `*thread` before it is moved from.
    session.thread_id = std::move(*thread);
    auto ready = co_await forward_server_message_to_client(session, session_ready_frame(session));
    CO_TRY(std::move(ready));
    co_return co_await run_agent_session_loop(session);
}

// The workspace's folders and files (templates read, skill archives unpacked, configuration
// written) are made on the blocking pool, not on the runtime's workers.
asio::awaitable<ErrorOr<AgentSessionWorkspace>> prepare_workspace_apart(const AgentSession& session) {
    // The paths and the context are captured by value, so the job does not read the session from
    // another thread. The folder table is captured as a pointer into the registry, which must
    // therefore outlive the job.
    std::function<ErrorOr<AgentSessionWorkspace>()> prepare = [paths = session.paths, context = session.context,
                                                                 dirs = &session.registry->session_dirs] {
        return prepare_session_workspace(*paths, context, *dirs);
    };
    co_return co_await rt::run_blocking(std::move(prepare));
}

}  // namespace

asio::awaitable<ErrorOr<void>> start_agent_session(AgentRequestContext context, WsStreamPtr socket,
                                                   AgentAppState state, AgentRegistry& registry,
                                                   ShutdownReceiver shutdown,
                                                   AgentSessionOptions options) {
    // Lives in this coroutine's frame. The helpers hold references to it, so each of them has to
    // be awaited before this returns.
    AgentSession session;
    session.connection = std::make_unique<SessionConnection>(std::move(socket), std::move(shutdown));
    session.paths = std::move(state);
    session.registry = &registry;
    SessionConnection& connection = *session.connection;

    auto init = co_await receive_init_message(connection, context);
    CO_TRY(std::move(init));
    // Moved only now because receive_init_message was handed `context` itself.
    session.context = std::move(context);
    auto prepared = co_await prepare_workspace_apart(session);
    const AgentSessionWorkspace workspace = CO_TRY(std::move(prepared));
    session.session_folder = workspace.session_folder;
    session.history_folder = workspace.history_folder;
    auto announced = co_await forward_server_message_to_client(session, init_frame(workspace));
    CO_TRY(std::move(announced));
    // Needs the prepared session folder, and its result must be stored before the command is
    // built, since the command takes the API key.
    auto login = co_await run_login_selection(&connection, registry, workspace.session_folder, options.login);
    session.api_key = CO_TRY(std::move(login));

    const auto command =
        app_server_command(*session.paths, workspace, session.api_key, session.context.client_uuid, server_search_path());
    const auto executor = co_await asio::this_coro::executor;
    // If spawning fails this returns with no process to stop.
    session.process.emplace(CO_TRY(AppServerProcess::spawn(executor, command)));
    // The outcome is kept rather than unwrapped with CO_TRY, because an early return here would
    // skip the shutdown below.
    auto outcome = co_await run_started_session(session, options);
    co_await session.process->shutdown();
    co_return outcome;
}

}  // namespace vantrel::tov
