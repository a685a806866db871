/*
 * Settles how a session logs in, yielding an API key or none. run_login_selection first consults
 * the stored selector, then reads the socket frame by frame and hands text frames to on_text. That
 * passes start requests to start_login, offers other typed frames to handle_login_request and
 * treats what remains as an API key message. The result comes back as a Step: a reply keeps the
 * loop going, a decision ends it, and an error ends the whole selection. API key and ChatGPT
 * choices are stored in the selector file, so a later run can often return without asking.
 */
#include "subsystems/tov/agent/session/bootstrap/login/login_selection.h"

#include "base/log/log.h"
#include "base/text/utf8.h"
#include "runtime/oneshot.h"
#include "runtime/task.h"
#include "subsystems/tov/agent/agent_registry.h"
#include "subsystems/tov/agent/client_messages/client_frame.h"
#include "subsystems/tov/agent/client_messages/mcp_authorization_url.h"
#include "subsystems/tov/agent/protocol_log.h"
#include "subsystems/tov/agent/session/bootstrap/bootstrap_log.h"
#include "subsystems/tov/agent/session/bootstrap/login/api_key.h"
#include "subsystems/tov/agent/session/bootstrap/login/browser.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_bridge.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_state.h"
#include "subsystems/tov/agent/session/connection.h"

namespace vantrel::tov {

namespace asio = boost::asio;
namespace fs = std::filesystem;

namespace {

// Tells the page what was wrong while the selection keeps waiting; a failed external login is
// reported with a "bridge/login/error" frame instead and does end it.
json::Value selection_error(std::string_view message) {
    return json::Value{{"message", std::string(message)}, {"type", "error"}};
}

// The serialized text is a local of this coroutine, so it stays alive until the send has finished.
asio::awaitable<ErrorOr<void>> send(SessionConnection* connection, json::Value frame) {
    const std::string text = json::write(frame);
    co_return co_await connection->send_text(text);
}

// The state's size only: the state itself is a secret.
std::string described_state(const std::string& state) { return std::to_string(state.size()) + " bytes"; }

// What a login start decides: wait on, or end the selection with an outcome.
using Decided = std::optional<std::optional<std::string>>;

// The client uuid is looked up before the task starts, which may outlive the session.
asio::awaitable<void> open_and_report(const AgentSessionDirs& dirs, std::string provider, fs::path session_folder,
                                      std::optional<std::string> address, std::optional<std::string> client,
                                      rt::OneshotSender<ErrorOr<void>> done) {
    // Success and failure both travel through the oneshot, since nobody holds the task's handle by
    // then. All parameters but dirs are owned by this coroutine; dirs is a reference and must
    // outlive the task, which is why it has to come from the registry and not from a local of the
    // session.
    auto opened = co_await open_external_login(dirs, std::move(provider), std::move(session_folder),
                                               std::move(address), std::move(client));
    done.send(std::move(opened));
}

// The browser is opened apart, so the shutdown and the page's end are seen while the opener runs
// (an opener may take its time to return); an opener that outlives the wait ends by itself.
// Nothing when the wait ended first.
asio::awaitable<std::optional<ErrorOr<void>>> open_browser_watched(SessionConnection* connection,
                                                                   const AgentSessionDirs& dirs, std::string provider,
                                                                   fs::path session_folder,
                                                                   std::optional<std::string> address,
                                                                   std::chrono::steady_clock::duration limit) {
    auto [done_tx, done_rx] = rt::oneshot<ErrorOr<void>>();
    // Its handle is dropped when the wait is over: the task then runs on by itself.
    auto client = session_client_uuid(dirs, session_folder);
    // The client lookup above must come before this call, because session_folder is moved away
    // here. The task runs on the strand of the connection's own executor.
    auto opening = rt::spawn_on(rt::strand_of(connection->socket().get_executor()),
                                open_and_report(dirs, std::move(provider), std::move(session_folder), std::move(address),
                                                std::move(client), std::move(done_tx)));
    auto watched = co_await connection->receive_watched(done_rx, limit);
    // Any end other than a value means that the opener has not reported yet, so the caller gets
    // nothing rather than an error of the opener.
    if (watched.end != SessionConnection::Watched<ErrorOr<void>>::End::value) co_return std::nullopt;
    co_return std::move(*watched.value);
}

// Acts on the provider that the page picked. An API key choice is stored and answered, then
// waiting goes on for the key message; a ChatGPT choice is stored, answered and ends the selection
// without a key; any other provider is taken through the browser and the callback wait, without
// touching the selector here.
asio::awaitable<ErrorOr<Decided>> start_login(SessionConnection* connection, AgentRegistry& registry, fs::path session_folder,
                                              json::Value message, LoginSelectionOptions options) {
    const std::string provider = login_start_provider(message);
    if (provider == kApiKeySelector) {
        CO_TRY(write_login_selector(session_folder, kApiKeySelector));
        const auto key = CO_TRY(load_openai_api_key(session_folder));
        // The snapshot tells the page whether a key is already stored. Even when one is, the empty
        // Decided returned below keeps the loop waiting.
        auto snapshot = login_snapshot_frame(key.has_value(), provider, nullptr);
        auto sent = co_await send(connection, std::move(snapshot));
        CO_TRY(std::move(sent));
        co_return Decided{};
    }
    if (provider == kChatgptSelector) {
        CO_TRY(write_login_selector(session_folder, kChatgptSelector));
        // Read after the selector is written, so an unreadable or malformed auth file fails the
        // selection with "chatgpt" already stored.
        const bool active = CO_TRY(chatgpt_login_active(session_folder));
        auto snapshot = login_snapshot_frame(active, provider, chatgpt_login_value(session_folder));
        auto sent = co_await send(connection, std::move(snapshot));
        CO_TRY(std::move(sent));
        // The outer optional is engaged and the inner one is empty: the selection ends, with no
        // key. A plain Decided{} would have the opposite effect and keep the loop waiting.
        co_return Decided{std::optional<std::string>{}};
    }

    // The limit is handed to the opening and again to the callback wait below, so each has its
    // own: with the default of ten minutes the two together may take up to about twenty.
    auto opened = co_await open_browser_watched(connection, registry.session_dirs, provider, session_folder,
                                                validate_mcp_authorization_url(message), options.external_login_limit);
    // Starts out as the failure that applies when the opening was cut short by the limit, the
    // shutdown or the socket's end; only a finished opening replaces it with the result of the
    // callback wait.
    ErrorOr<std::string> state = make_error(std::string(kLoginCallbackNotReceived));
    std::optional<std::string> client;
    if (opened) {
        // Two layers are checked here: opened says that the opener reported, *opened says whether
        // it succeeded.
        if (!*opened) co_return make_error(std::move(opened->error()));
        // The callback is matched by client uuid, so without one no waiter could ever be
        // completed.
        client = session_client_uuid(registry.session_dirs, session_folder);
        if (!client) co_return make_error(std::string(kNoClientUuid));
        state = co_await wait_for_external_login(connection, registry.logins, session_folder, *client, options.external_login_limit);
    }
    if (!state) {
        // The message is copied into the frame before the error is moved out as the return value
        // below. If the send itself fails, that error is returned instead.
        json::Value frame{{"payload", {{"message", state.error().message}}}, {"type", "bridge/login/error"}};
        auto sent = co_await send(connection, std::move(frame));
        CO_TRY(std::move(sent));
        co_return make_error(std::move(state.error()));
    }
    // client is engaged at this point, because state can only hold a value after the branch that
    // set it.
    log::info(kLoginLog, "external login completed",
              {{"client_uuid", *client}, {"login_state", described_state(*state)}});
    // The login state is not passed on to the caller; the loop goes back to reading frames.
    co_return Decided{};
}

// What one text frame of the page leads to: a frame to answer before waiting on, or the end of
// the selection with its outcome.
struct Step {
    // When both members are empty, the loop simply reads the next frame.
    std::optional<json::Value> reply;
    Decided decided;
};

// The frame is read once; the login requests and the key message look at that reading.
asio::awaitable<ErrorOr<Step>> on_text(SessionConnection* connection, AgentRegistry& registry, fs::path session_folder,
                                       const ClientFrame& frame,
                                       LoginSelectionOptions options) {
    // This comes before the general login requests, since it alone can end the selection or hold
    // the loop for the length of an external login.
    if (frame.type() == "bridge/login/start") {
        auto started = co_await start_login(connection, registry, session_folder, *frame.object(), options);
        auto decided = CO_TRY(std::move(started));
        co_return Step{std::nullopt, std::move(decided)};
    }
    // A typed frame that handle_login_request does not answer falls through and is still tried as
    // an API key message.
    if (!frame.type().empty())
        if (auto answer = CO_TRY(handle_login_request(registry, *frame.object(), session_folder)))
            co_return Step{std::move(*answer), {}};
    const auto key = frame.value_as_sent() ? api_key_from_message(*frame.node()) : std::nullopt;
    // Neither a login request nor a key message: the page is told so and may try again, the socket
    // stays open.
    if (!key) co_return Step{selection_error(kExpectedApiKeyMessage), {}};
    // trimmed is a view into key, which therefore has to live until the file is written. A key of
    // blanks only, such as "  ", trims to nothing and is answered as missing without touching any
    // file.
    const std::string_view trimmed = text::trim(*key);
    if (trimmed.empty()) co_return Step{selection_error(kKeyMissing), {}};
    // The selector is written first; if the key file then fails, "apiKey" stays selected and the
    // next run finds no key and waits for one.
    CO_TRY(write_login_selector(session_folder, kApiKeySelector));
    std::string stored = CO_TRY(write_openai_api_key_file(session_folder, trimmed));
    co_return Step{std::nullopt, Decided{std::optional<std::string>(std::move(stored))}};
}

}  // namespace

// Returns a stored key or the ChatGPT choice at once, and otherwise loops until a frame decides.
// The connection and the registry are used across suspensions and must outlive the coroutine.
asio::awaitable<ErrorOr<std::optional<std::string>>> run_login_selection(SessionConnection* connection,
                                                                          AgentRegistry& registry,
                                                                          fs::path session_folder,
                                                                          LoginSelectionOptions options) {
    const auto selector = CO_TRY(read_login_selector(session_folder));
    if (selector == kApiKeySelector) {
        // With "apiKey" selected but no key stored, control goes on to the loop without a "key
        // missing" frame; a selector naming some other provider does the same.
        if (auto key = CO_TRY(load_openai_api_key(session_folder))) co_return std::move(key);
    } else if (selector == kChatgptSelector) {
        log::info(kLoginLog, "chatgpt login selected; continuing with app-server login flow",
                  {{"session_dir", session_folder.string()}});
        co_return std::optional<std::string>{};
    } else if (!selector) {
        log::info(kLoginLog, "no login selector selected; waiting for user choice",
                  {{"session_dir", session_folder.string()}});
        auto sent = co_await send(connection, selection_error(kKeyMissing));
        CO_TRY(std::move(sent));
    }

    for (;;) {
        auto event = co_await connection->next();
        // A shutdown before a decision is reported like a closed socket, so callers see one
        // message for both.
        if (std::holds_alternative<SignalEvent<Shutdown>>(event)) co_return make_error(std::string(kClosedBeforeApiKey));
        auto& frame = std::get<IncomingFrame>(event);
        using K = IncomingFrame::Kind;
        if (frame.kind == K::close || frame.kind == K::stream_end) co_return make_error(std::string(kClosedBeforeApiKey));
        if (frame.kind == K::receive_error)
            co_return make_error(Error("failed to receive websocket api key message", Error(frame.data)));
        if (frame.kind == K::ping || frame.kind == K::pong) continue;  // the WebSocket layer answers pings itself

        std::optional<json::Value> reply;
        // Binary frames are refused with a reply, not an error, so the page can resend its message
        // as text.
        if (frame.kind == K::binary) {
            reply = selection_error(kBinaryFramesUnsupported);
        } else {
            // The log names the message's type and id only, never its text (a key may be in it).
            const ClientFrame text{std::move(frame.data)};
            log_protocol_value(kReceived, kClientPeer, text.value_as_sent() ? &*text.value() : nullptr);
            auto read = co_await on_text(connection, registry, session_folder, text, options);
            auto step = CO_TRY(std::move(read));
            // The test looks at the outer optional only. For ChatGPT it is engaged around an empty
            // one, so this returns "no key" instead of looping.
            if (step.decided) co_return std::move(*step.decided);
            reply = std::move(step.reply);
        }
        if (reply) {
            auto sent = co_await send(connection, std::move(*reply));
            CO_TRY(std::move(sent));
        }
    }
}

}  // namespace vantrel::tov
