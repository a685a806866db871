/*
 * Runs the exchanges with the server: each builds a URL, posts a request and, for sign-on and
 * screens, decodes a JSON reply. sign_on comes first, since the other URLs and the cookie use the
 * session id it stores. fetch_data repeats fetch_once, which hands the decoded reply to
 * apply_screen_reply; that stores it in the App and returns the action that ends or continues the
 * loop. The `ping_enabled` flag is cleared when a screen request starts and set again once a
 * screen is complete. Trace events get masked copies of session ids, cookies and hidden fields.
 */
#include "api/protocol/screen_protocol.h"

#include <string>
#include <utility>
#include <vector>

#include "api/protocol/protocol_log_masking.h"
#include "api/protocol/protocol_texts.h"
#include "api/protocol/protocol_urls.h"
#include "base/json/node.h"
#include "main/debug_rendering.h"
#include "main/trace_log.h"

namespace tuiostrel {

namespace {

namespace text = protocol_text;
using vantrel::Error;
using vantrel::ErrorOr;
using trace::Level;
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// An oversized body gets the fixed text in place of the client's own error; other failures pass
// through unchanged.
Error transfer_error(vantrel::net::TransferError failure) {
    if (failure.body_too_large) return Error(std::string(text::kReplyTooLarge));
    return std::move(failure.error);
}

HeaderFields header_fields(const vantrel::net::Response& response) {
    HeaderFields fields;
    fields.reserve(response.headers.size());
    for (const auto& header : response.headers) fields.emplace_back(header.name, header.value);
    return fields;
}

std::string rendered_headers(const vantrel::net::Response& response) {
    return render_header_fields(masked_header_fields(header_fields(response)));
}

// A parse failure is kept as the cause beneath the fixed text, so the error chain still tells what
// was wrong with the body.
ErrorOr<nlohmann::json> decode_body(const std::string& body) {
    auto node = vantrel::json::parse(body);
    if (!node) return std::unexpected(Error(std::string(text::kDecodeBody), std::move(node.error())));
    return node->to_value();
}

vantrel::net::Header cookie_header(const App& app) {
    return {"Cookie", std::string(text::kCookiePrefix) + app.session};
}

vantrel::net::Header form_type_header() { return {"Content-Type", std::string(text::kFormContentType)}; }

// Sends a request that a quit of the user stops.
ErrorOr<vantrel::net::Response> send(const App& app, vantrel::net::Request request) {
    if (!app.client) return vantrel::make_error("no HTTP client");
    // Ties the transfer to the user's quit. send_close calls the client directly instead, so that
    // the close request still goes out after a quit.
    request.cancel = app.quit_requested;
    auto response = app.client->send(request);
    if (!response) return std::unexpected(transfer_error(std::move(response.error())));
    return std::move(*response);
}

// A non-negative integer's low 16 bits; none for anything else.
std::optional<std::uint16_t> coordinate(const nlohmann::json& reply, const char* key) {
    auto found = reply.find(key);
    // A negative number, a fraction or a string counts as absent, which leaves the cursor's old
    // coordinate in place.
    if (found == reply.end() || !found->is_number_unsigned()) return std::nullopt;
    // 65541 becomes 5.
    return static_cast<std::uint16_t>(found->get<std::uint64_t>() & 0xFFFF);
}

// One screen request and its reply; `repeat` when the reply has status "-1".
ErrorOr<ReplyAction> fetch_once(App& app, const Form& form) {
    // Cleared before the first step that can fail. It stays clear after a failure and after a
    // close, command or "-1" reply; apply_screen_reply sets it again when a screen is done.
    app.ping_enabled->store(false, std::memory_order_relaxed);
    TUIOSTREL_TRACE(app.debug, Level::debug, "Fetching data start: " + local_timestamp());
    std::string url = TRY(screen_url(app.url, app.session));
    // Logged before the URL is moved into the request below, which leaves `url` without its text.
    TUIOSTREL_TRACE(app.debug, Level::debug, "Fetch data request",
                    {{"url", mask_session(url, app.session)}, {"form", render_form(masked_form(form, app))}});
    // "Expect" is left out because libcurl may otherwise announce a larger body with "Expect:
    // 100-continue" and wait for the server's go-ahead.
    vantrel::net::Request request{.method = "POST",
                                  .url = std::move(url),
                                  .headers = {form_type_header(), cookie_header(app)},
                                  .body = encode_form(form),
                                  .omitted_headers = {"Expect"}};
    auto response = TRY(send(app, std::move(request)));
    TUIOSTREL_TRACE(app.debug, Level::debug, "Fetch data response", {{"response", rendered_headers(response)}});
    TUIOSTREL_TRACE(app.debug, Level::debug, "Fetching data end: " + local_timestamp());
    nlohmann::json reply = TRY(decode_body(response.body));
    // Has to come before the reply is moved into the App.
    TUIOSTREL_TRACE(app.debug, Level::debug, "Fetch data payload", {{"response", render_json(masked_reply(reply))}});
    return apply_screen_reply(app, std::move(reply));
}

}  // namespace

vantrel::net::ClientOptions http_client_options(bool insecure) {
    vantrel::net::ClientOptions options;
    options.connect_timeout = kConnectTimeout;
    options.idle_timeout = kIdleTimeout;
    options.total_timeout = kTotalTimeout;
    options.max_body_bytes = kMaxReplyBytes;
    options.verify_tls = !insecure;
    return options;
}

ErrorOr<void> sign_on(App& app) {
    std::string url = TRY(sign_on_url(app.url));
    TUIOSTREL_TRACE(app.debug, Level::debug, "Initializing start: " + local_timestamp());
    vantrel::net::Request request{.method = "POST",
                                  .url = std::move(url),
                                  .headers = {form_type_header()},
                                  .body = std::string(),
                                  .omitted_headers = {"Expect"}};
    auto response = TRY(send(app, std::move(request)));
    TUIOSTREL_TRACE(app.debug, Level::debug, "Initializing response", {{"response", rendered_headers(response)}});
    TUIOSTREL_TRACE(app.debug, Level::debug, "Initializing end: " + local_timestamp());
    nlohmann::json reply = TRY(decode_body(response.body));
    // find is called on objects only; the check below covers a missing id and one of another type.
    // In both cases `app.session` keeps its earlier value.
    auto session = reply.is_object() ? reply.find("session") : reply.end();
    if (!reply.is_object() || session == reply.end() || !session->is_string())
        return vantrel::make_error(std::string(text::kNoSession));
    app.session = session->get<std::string>();
    return {};
}

// The order of the checks sets the precedence: "close" wins over "cmd", and "cmd" over the cursor
// and "status". The first two return early, leaving the cursor, the fields and `ping_enabled` as
// they were.
ErrorOr<ReplyAction> apply_screen_reply(App& app, nlohmann::json reply) {
    app.reply = std::move(reply);
    const nlohmann::json& stored = app.reply;
    // Without keys to steer by, the reply counts as a finished screen with no fields, and the
    // cursor stays where it was.
    if (!stored.is_object()) {
        app.fields.clear();
        app.fields_loaded = false;
        app.ping_enabled->store(true, std::memory_order_relaxed);
        return ReplyAction::done;
    }
    // The type decides, not the value: `false` quits just as `true` does.
    if (auto close = stored.find("close"); close != stored.end() && close->is_boolean()) {
        TUIOSTREL_TRACE(app.debug, Level::debug, "", {{"result", debug_quoted(masked_reply(stored).dump(2))}});
        // Without this message the loop would not learn that the session is over, so a failed send
        // is an error; for a command the result is ignored.
        if (!app.sender.send(message::Quit{})) return vantrel::make_error(std::string(text::kQuitNotPosted));
        return ReplyAction::quit;
    }
    if (auto cmd = stored.find("cmd"); cmd != stored.end() && cmd->is_string()) {
        auto wait = stored.find("cmdWait");
        // Only the string "1" means waiting; the number 1 does not.
        bool waits = wait != stored.end() && wait->is_string() && wait->get_ref<const std::string&>() == "1";
        (void)app.sender.send(message::Pco{cmd->get<std::string>(), waits});
        return ReplyAction::command;
    }
    if (auto row = coordinate(stored, "csrLin")) app.cursor.y = *row;
    if (auto column = coordinate(stored, "csrCol")) app.cursor.x = *column;
    app.fields.clear();
    // Tells the next drawing to treat this as a new screen and place the cursor on the focused
    // field, if there is one.
    app.fields_loaded = false;
    auto status = stored.find("status");
    // Returns with pings still off, because the same request is about to be sent again.
    if (status != stored.end() && status->is_string() && status->get_ref<const std::string&>() == "-1")
        return ReplyAction::repeat;
    app.ping_enabled->store(true, std::memory_order_relaxed);
    return ReplyAction::done;
}

ErrorOr<void> fetch_data(App& app, const Form& form, const FetchHooks& hooks) {
    for (;;) {
        ReplyAction action = TRY(fetch_once(app, form));
        // Quit and command end the loop too, as their messages are already posted.
        if (action != ReplyAction::repeat) return {};
        // Drawn before the stop check, so that the last reply is shown even when the user is
        // leaving.
        if (hooks.draw) TRY(hooks.draw(app));
        if (hooks.stop_requested && hooks.stop_requested()) return {};
    }
}

ErrorOr<void> send_ping(App& app) {
    std::string url = TRY(ping_url(app.url, app.session));
    TUIOSTREL_TRACE(app.debug, Level::debug, "Ping start: " + local_timestamp());
    // The request has no body, so the Content-Type that libcurl adds to a POST by default is
    // suppressed.
    vantrel::net::Request request{.method = "POST",
                                  .url = std::move(url),
                                  .headers = {cookie_header(app)},
                                  .omitted_headers = {"Content-Type", "Expect"}};
    auto response = TRY(send(app, std::move(request)));
    TUIOSTREL_TRACE(app.debug, Level::debug, "Ping response", {{"response", rendered_headers(response)}});
    TUIOSTREL_TRACE(app.debug, Level::debug, "Ping end: " + local_timestamp());
    return {};
}

// Sends no cookie; the session id travels in the URL's path and query.
void send_close(App& app) {
    auto url = close_url(app.url, app.session);
    if (!url) return;
    vantrel::net::Request request{.method = "POST",
                                  .url = std::move(*url),
                                  .headers = {form_type_header()},
                                  .body = std::string(),
                                  .omitted_headers = {"Expect"}};
    if (app.client) (void)app.client->send(request);
}

}  // namespace tuiostrel
