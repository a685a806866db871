/*
 * Binds command names to handlers in one constant table, each row limited to the webviews in
 * own_pages. The handlers for title, release text and address fetch the SharedConfig and copy one
 * field out under its lock; get_win_url goes on to the configuration file when its copy is empty.
 */
#include "api/page_commands.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "api/config.h"
#include "base/text/utf8.h"

namespace vantrel::client {
namespace {

using dispatch::CommandCall;
using dispatch::Reply;

constexpr dispatch::CallerRule own_pages{own_page_webviews};
constexpr std::string_view config_service = "client configuration";

template <auto field>
Reply config_field(const CommandCall& call) {
    auto config = TRY(call.service<SharedConfig>(config_service));
    // The lambda's deduced return type is a plain value, so the text is copied while the lock is
    // held and no reference outlives it.
    return json::OrderedValue(config->read([](const Config& c) { return c.*field; }));
}

Reply get_win_url(const CommandCall& call) {
    auto config = TRY(call.service<SharedConfig>(config_service));
    // Taking a copy releases the lock before the file system is touched below, so a slow disk does
    // not hold up other users of the configuration.
    std::string url = config->read([](const Config& c) { return c.url; });
    if (!url.empty()) return json::OrderedValue(std::move(url));
    const auto resources = TRY(resource_folder());
    return json::OrderedValue(TRY(fallback_url(resources)));
}

boost::asio::awaitable<Reply> get_user_name(CommandCall) { co_return json::OrderedValue(login_name()); }

constexpr dispatch::CommandRow rows[] = {
    dispatch::command<&config_field<&Config::title>>("get_system_text", own_pages),
    dispatch::command<&config_field<&Config::version>>("get_version", own_pages),
    dispatch::command<&get_win_url>("get_win_url", own_pages),
    dispatch::command<&get_user_name>("get_user_name", own_pages),
};

}  // namespace

std::span<const dispatch::CommandRow> page_commands() { return rows; }

ErrorOr<dispatch::CommandTable> client_command_table() {
    // Any other name is the shell's to answer: none is claimed here.
    return dispatch::CommandTable::create({page_commands()}, {});
}

std::string login_name() {
    // getpwuid_r stores the strings that entry points to in this buffer, so it has to outlive
    // name. A record too large for it makes the call fail, which ends in "unknown".
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A return of 0 with found still null means that the account has no entry, hence both tests.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return "unknown";
    const std::string_view name = found->pw_name ? found->pw_name : "";
    if (name.empty() || !text::is_valid_utf8(name)) return "unknown";
    return std::string(name);
}

}  // namespace vantrel::client
