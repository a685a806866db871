/*
 * Works out the address at which a browser login starts and hands it to the desktop opener.
 * open_external_login settles the client uuid first, then external_login_address takes the given
 * authorization URL or fills the template, and the opener runs last, away from the session's task.
 * Success means that the opener exited well, not that the user has logged in.
 * login_urls_from_result serves the step before: it finds the authorization URL in an agent
 * program's answer.
 */
#include "subsystems/tov/agent/session/bootstrap/login/browser.h"

#include <cstdlib>
#include <functional>

#include <fmt/format.h>

#include "base/log/log.h"
#include "base/text/percent_encoding.h"
#include "base/text/utf8.h"
#include "runtime/blocking.h"
#include "runtime/spawn/opener.h"
#include "subsystems/tov/agent/agent_registry.h"
#include "subsystems/tov/agent/session/bootstrap/bootstrap_log.h"
#include "subsystems/tov/agent/session_record.h"
#include "subsystems/tov/agent/client_messages/mcp_authorization_url.h"

namespace vantrel::tov {

namespace {

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
    // The search resumes behind the inserted text, so a value that itself contains the placeholder
    // is not expanded again: in "x={client_uuid}" the match is at 2, and after inserting "u1" the
    // search goes on at 4. The placeholder must not be empty, or the loop would never end.
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

ErrorOr<std::string> login_template() {
    const char* value = std::getenv("VANTREL_LOGIN_URL");
    if (value == nullptr)
        return make_error(Error("missing VANTREL_LOGIN_URL for external login", Error("environment variable not found")));
    // A variable that is set but empty passes both tests here; the address check in
    // external_login_address judges the result.
    if (!text::is_valid_utf8(value))
        return make_error(Error("missing VANTREL_LOGIN_URL for external login",
                                Error("environment variable was not valid unicode")));
    return std::string(value);
}

// How the opener ended, as the error text of a failed login; the address itself stays out of
// it, since it may carry the login's state values.
ErrorOr<void> run_opener(const std::string& address) {
    // This blocks until the opener exits, so it must not run on the session's task. A failure to
    // run it leaves through TRY, while an opener that ran and ended badly gets the text below.
    const auto status = TRY(process::run_opener_and_wait(address));
    if (!status.success())
        return make_error(fmt::format("Launcher \"{}\" failed: {}", process::opener_program(), status.describe()));
    return {};
}

}  // namespace

std::string login_callback_address(std::string_view provider, std::string_view client_uuid) {
    return fmt::format("vantrel://auth/{}?client_uuid={}", text::percent_encode_component(provider),
                       text::percent_encode_component(client_uuid));
}

std::string login_address_from_template(std::string_view login_template, std::string_view callback,
                                        std::string_view client_uuid) {
    std::string address(login_template);
    replace_all(address, "{callback}", text::percent_encode_component(callback));
    replace_all(address, "{client_uuid}", text::percent_encode_component(client_uuid));
    return address;
}

ErrorOr<std::string> external_login_address(std::string_view provider,
                                            const std::optional<std::string>& authorization_url,
                                            std::string_view client_uuid) {
    std::string address;
    if (authorization_url) {
        address = *authorization_url;
    } else if (provider == "chatgpt") {
        // This case comes before the template, so VANTREL_LOGIN_URL cannot stand in for a missing
        // ChatGPT address.
        return make_error("missing authUrl for chatgpt login; the app-server should provide the browser authorize URL");
    } else {
        address = login_address_from_template(TRY(login_template()), login_callback_address(provider, client_uuid),
                                              client_uuid);
    }
    // Both sources pass the same check, and the address it returns is the one that gets opened.
    auto checked = check_mcp_authorization_url(address);
    if (!checked)
        return make_error(Error("external login requires an HTTP or HTTPS address without embedded credentials",
                                checked.error()));
    return std::move(*checked);
}

std::optional<std::string> session_client_uuid(const AgentSessionDirs& dirs,
                                               const std::filesystem::path& session_folder) {
    return dirs.client_of(session_folder);
}

// The strings and the path are taken by value because the coroutine may start and resume after the
// caller's own copies are gone. The directories stay a reference and must live until the uuid has
// been looked up.
boost::asio::awaitable<ErrorOr<void>> open_external_login(const AgentSessionDirs& dirs, std::string provider,
                                                          std::filesystem::path session_folder,
                                                          std::optional<std::string> authorization_url,
                                                          std::optional<std::string> client_uuid) {
    if (!client_uuid) client_uuid = session_client_uuid(dirs, session_folder);
    if (!client_uuid) co_return make_error(std::string(kNoClientUuid));
    const std::string address = CO_TRY(external_login_address(provider, authorization_url, *client_uuid));

    // The opener's failure is the job's value, so that it stays apart from a failure to join.
    auto job = [address]() -> std::optional<Error> {
        if (auto opened = run_opener(address); !opened) return std::move(opened.error());
        return std::nullopt;
    };
    auto failure = co_await rt::run_blocking(std::move(job));
    // An error here means that the job did not deliver a result. A delivered result can still hold
    // the opener's error, which is tested next; an empty one is success.
    if (!failure) co_return make_error(fmt::format("failed to join browser open task: {}", failure.error().message));
    if (*failure)
        co_return make_error(fmt::format("failed to open browser for external login: {}", (*failure)->message));
    log::info(kLoginLog, "external login browser opened", {{"provider", provider}, {"client_uuid", *client_uuid}});
    co_return ErrorOr<void>{};
}

std::optional<std::string> login_urls_from_result(const json::Value& answer) {
    for (const char* pointer : {"/result/authUrl", "/result/auth_url", "/authUrl", "/auth_url", "/result/callbackUrl",
                                "/result/callback_url", "/callbackUrl", "/callback_url"}) {
        const json::Value::json_pointer p(pointer);
        // A member that is not a string is passed over, not treated as an error: {"result":
        // {"authUrl": null, "callbackUrl": "u"}} gives "u".
        if (answer.contains(p) && answer.at(p).is_string()) return answer.at(p).get<std::string>();
    }
    return std::nullopt;
}

}  // namespace vantrel::tov
