/*
 * Carries out a login with the agent process: it sends the start request, then reads messages
 * until the login completes or fails. run_login_exchange drives this, login_start_outcome judges
 * the answer to the request, open_login_page sends the user to the browser if needed, and
 * login_completion judges the final notification. The selector is stored only after a successful
 * completion, so an aborted browser login leaves none selected once it has been cleared.
 */
#include "subsystems/tov/agent/session/bootstrap/login_exchange.h"

#include "subsystems/tov/agent/agent_registry.h"
#include "subsystems/tov/agent/server_messages.h"
#include "subsystems/tov/agent/session/bootstrap/bootstrap_log.h"
#include "subsystems/tov/agent/session/bootstrap/bootstrap_read.h"
#include "subsystems/tov/agent/session/bootstrap/bootstrap_requests.h"
#include "subsystems/tov/agent/session/bootstrap/login/browser.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_state.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

// A missing place and a value that is not a string both give the fallback, so an answer of
// unexpected shape does not throw.
std::string text_at(const json::Value& value, const char* place, std::string fallback) {
    const json::Value::json_pointer pointer(place);
    if (value.contains(pointer) && value.at(pointer).is_string()) return value.at(pointer).get<std::string>();
    return fallback;
}

bool is_login_completed(const json::Value& message) {
    if (!message.is_object()) return false;
    const auto method = message.find("method");
    return method != message.end() && method->is_string() && method->get<std::string>() == kLoginCompleted;
}

std::string login_failure(std::string_view provider, std::string_view details) {
    return std::string(provider) + std::string(kLoginFailed) + ": " + std::string(details);
}

// Opens the login page in the browser; the login's completion is read afterwards like any other
// message. The selector is cleared meanwhile: only a completed login stores it again.
asio::awaitable<ErrorOr<void>> open_login_page(AgentSession& session, const LoginExternal& external) {
    log::info(kLoginLog, "external login required", {{"details", external.details}});
    const auto client = session.context.client_uuid;
    // The client uuid is required before the browser opens. Without it the page gets an error
    // frame and the exchange ends; if that send fails, its error is returned instead.
    if (!client) {
        json::Value frame{{"payload", {{"message", std::string(kNoClientUuid)}}}, {"type", "bridge/login/error"}};
        auto sent = co_await forward_server_message_to_client(session, std::move(frame));
        CO_TRY(std::move(sent));
        co_return make_error(std::string(kNoClientUuid));
    }
    // The page is opened for the type named in the answer, which for providers other than "apiKey"
    // and "chatgpt" may differ from the requested name or be "unknown".
    auto opened = co_await open_external_login(session.registry->session_dirs, external.type, session.session_folder, external.login_url, *client);
    CO_TRY(std::move(opened));
    // Happens only after the browser has opened, so a failed opening leaves the earlier selector
    // in place. A failure to clear is just logged, because completion overwrites the selector
    // anyway.
    if (auto cleared = write_login_selector(session.session_folder, ""); !cleared)
        log::warn(kLoginLog, "failed to clear temporary login selector file",
                  {{"error", cleared.error().chain()}});
    log::info(kLoginLog, "external login browser opened; waiting for completion", {{"client_uuid", *client}});
    co_return ErrorOr<void>{};
}

}  // namespace

// Sorts the answer into failed, accepted or external. For "apiKey", {"result":{"type":"apiKey"}}
// is accepted and any other type fails.
LoginStartOutcome login_start_outcome(std::string_view provider, const json::Value& answer) {
    const std::string details = json::write(answer);
    // The mere presence of the member decides, even if its value is null.
    if (answer.contains("error")) return LoginFailed{details};
    std::string type = text_at(answer, "/result/type", "unknown");
    if (provider == kApiKeySelector) {
        if (type == kApiKeySelector) return LoginAccepted{};
        return LoginFailed{details};
    }
    // A missing type reads as "unknown" and so fails for "chatgpt", while another provider goes on
    // as external with that type.
    if (provider == kChatgptSelector && type != kChatgptSelector) return LoginFailed{details};
    return LoginExternal{std::move(type), login_urls_from_result(answer), details};
}

ErrorOr<void> login_completion(std::string_view provider, const json::Value& notification) {
    const json::Value::json_pointer success("/params/success");
    // Only a boolean true is success; a missing value, false or the string "true" all go on to the
    // failure messages.
    if (notification.contains(success) && notification.at(success).is_boolean() && notification.at(success).get<bool>())
        return {};
    const json::Value::json_pointer error("/params/error");
    // With {"success":false,"error":{"code":1}} in params the message ends in the error's JSON
    // text; with a null or absent error it names the provider alone.
    if (notification.contains(error) && !notification.at(error).is_null())
        return make_error(login_failure(provider, json::write(notification.at(error))));
    return make_error(std::string(provider) + std::string(kLoginFailed));
}

asio::awaitable<ErrorOr<void>> run_login_exchange(AgentSession& session, const std::string& provider) {
    auto written = co_await session.process->write_message(login_start_request(provider, session.api_key));
    CO_TRY(std::move(written));
    // The loop sets no time limit of its own; it ends at a completion, a failed start or an error
    // from reading or opening the page.
    for (;;) {
        auto message_or = co_await auto_answer_during_bootstrap(session, kLoginPhase);
        auto message = CO_TRY(std::move(message_or));

        if (is_answer_to(message, kLoginStartId)) {
            const auto outcome = login_start_outcome(provider, message);
            if (const auto* failed = std::get_if<LoginFailed>(&outcome))
                co_return make_error(login_failure(provider, failed->details));
            if (const auto* external = std::get_if<LoginExternal>(&outcome)) {
                auto opened = co_await open_login_page(session, *external);
                CO_TRY(std::move(opened));
            }
            // An accepted start is not yet a login: the completion notification is still awaited,
            // with or without a browser.
            continue;
        }
        // Other messages are skipped. A completion is honoured even if it comes before the answer
        // to the start request.
        if (!is_login_completed(message)) continue;

        CO_TRY(login_completion(provider, message));
        // Must follow the completion check, as a failed login may not leave its provider selected.
        // For "chatgpt" the whole notification is stored next, and its presence is what later
        // marks the login as active.
        CO_TRY(write_login_selector(session.session_folder, provider));
        if (provider == kChatgptSelector)
            CO_TRY(write_chatgpt_login_file(session.session_folder, json::write(message)));
        co_return ErrorOr<void>{};
    }
}

}  // namespace vantrel::tov
