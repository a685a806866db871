// Logins that happen in the user's web browser: the login of a provider other than "apiKey" and
// "chatgpt", the ChatGPT login whose page the agent program names, and MCP authorisations.
//
// The browser is sent to the login address; once the login is over, the provider's page calls
// the callback address vantrel://auth/<provider>?client_uuid=<uuid>, which reaches the waiting
// session through `vantrel` and tov-subsystem's standard input (pending_logins.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::tov {

class AgentSessionDirs;

inline constexpr std::string_view kNoClientUuid = "external login requested but no client_uuid was available";

// "vantrel://auth/<provider>?client_uuid=<uuid>", both values percent-encoded, so that neither
// can add a path, a query member or a fragment of its own.
std::string login_callback_address(std::string_view provider, std::string_view client_uuid);

// The login address from a template: every "{callback}" becomes the percent-encoded callback
// address, then every "{client_uuid}" the percent-encoded client uuid.
std::string login_address_from_template(std::string_view login_template, std::string_view callback,
                                        std::string_view client_uuid);

// The address the browser is sent to: the authorization URL when there is one, else (except
// for "chatgpt", which needs one) the template in VANTREL_LOGIN_URL. It must be an absolute
// http or https URL without a user or password.
ErrorOr<std::string> external_login_address(std::string_view provider,
                                            const std::optional<std::string>& authorization_url,
                                            std::string_view client_uuid);

// A client page whose session works in `session_folder`.
std::optional<std::string> session_client_uuid(const AgentSessionDirs& dirs, const std::filesystem::path& session_folder);

// Opens the login page with the desktop opener (on the blocking pool) and returns once the
// opener has exited; it does not wait for the login. Without a client uuid, the one of the
// session folder is used.
boost::asio::awaitable<ErrorOr<void>> open_external_login(const AgentSessionDirs& dirs, std::string provider,
                                                          std::filesystem::path session_folder,
                                                          std::optional<std::string> authorization_url,
                                                          std::optional<std::string> client_uuid);

// The login address of the agent program's answer to a login start: the first string of
// "/result/authUrl", "/result/auth_url", "/authUrl", "/auth_url", then the same four for
// "callbackUrl" / "callback_url".
std::optional<std::string> login_urls_from_result(const json::Value& answer);

}  // namespace vantrel::tov
