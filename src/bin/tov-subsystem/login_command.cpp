/*
 * Takes the link out of a host command, works out which client it belongs to and hands it to that
 * client's pending login. The client's id is the only part of the command that is logged.
 */
#include "bin/tov-subsystem/login_command.h"

#include <optional>
#include <string>

#include "base/json/reader.h"
#include "base/log/log.h"
#include "bin/tov-subsystem/log_categories.h"
#include "subsystems/tov/agent/session/bootstrap/login/pending_logins.h"

namespace vantrel::tov {

namespace {

// The members of a "login" command that matter here; an object only.
struct LoginCommand {
    std::string url;
};

}  // namespace
}  // namespace vantrel::tov

namespace vantrel::json {
// Sits between two openings of the tov namespace because a specialisation of Record belongs in
// vantrel::json and must come before the json::read that uses it.
template <>
struct Record<tov::LoginCommand> {
    static constexpr std::string_view name = "LoginCommand";
    static constexpr auto fields = std::make_tuple(required("url", &tov::LoginCommand::url));
};
}  // namespace vantrel::json

namespace vantrel::tov {

bool deliver_login_callback(PendingExternalLogins& logins, std::string_view line) {
    auto command = json::read<LoginCommand>(line);
    std::optional<std::string> link;
    // A line that does not parse leaves the link empty, so it ends in the same warning as a link
    // that names no client.
    if (command) link = std::move(command->url);
    const auto client = link ? login_callback_client(*link) : std::nullopt;
    if (!client) {
        log::warn(kShellLog, "ignored login command without a login callback link");
        return false;
    }
    if (!logins.complete(*client, *link)) {
        log::warn(kShellLog, "ignored login callback; no external login is pending", {{"client_uuid", *client}});
        return false;
    }
    log::info(kShellLog, "login callback handed to its session", {{"client_uuid", *client}});
    return true;
}

}  // namespace vantrel::tov
