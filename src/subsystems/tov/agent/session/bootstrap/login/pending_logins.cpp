/*
 * Lets a session wait for an external login and lets the callback, arriving elsewhere, finish that
 * wait. Each wait is an entry keyed by client uuid that holds the sending end of a oneshot:
 * complete sends the login state through it, while replacing or cancelling the entry drops it.
 * wait_for_external_login ties this to the state files, which it checks before entering, after
 * entering and once the wait has ended without a value. A mutex guards the map and the id counter.
 */
#include "subsystems/tov/agent/session/bootstrap/login/pending_logins.h"

#include <boost/url/parse.hpp>

#include "subsystems/tov/agent/session/bootstrap/login/login_state.h"
#include "subsystems/tov/agent/session/connection.h"

namespace vantrel::tov {

namespace fs = std::filesystem;

namespace {

// The ChatGPT login state, when the selector is "chatgpt" and the state is present.
ErrorOr<std::optional<std::string>> chatgpt_state_if_selected(const fs::path& session_folder) {
    const auto selector = TRY(read_login_selector(session_folder));
    // A missing selector compares unequal too, so it also gives none.
    if (selector != kChatgptSelector) return std::nullopt;
    return read_chatgpt_login_state(session_folder);
}

}  // namespace

PendingExternalLogins::Entered PendingExternalLogins::enter(const std::string& client_uuid) {
    auto [tx, rx] = rt::oneshot<std::string>();
    std::optional<Waiter> replaced;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        // Ids start at 1 and are not reused, even for the same client, which lets leave recognise
        // its own entry.
        id = ++next_id_;
        if (auto it = waiters_.find(client_uuid); it != waiters_.end()) {
            replaced.emplace(std::move(it->second));
            waiters_.erase(it);
        }
        waiters_.emplace(client_uuid, Waiter{std::move(tx), id});
    }
    return Entered{std::move(rx), id};  // the replaced sender is dropped outside the lock
}

void PendingExternalLogins::leave(const std::string& client_uuid, std::uint64_t id) {
    // Declared before the lock and so destroyed after it: the sender is dropped once the mutex is
    // free again.
    std::optional<Waiter> removed;
    std::lock_guard lock(mutex_);
    // If wait 1 was replaced by wait 2 of the same client, leave(uuid, 1) finds id 2 and changes
    // nothing, so the newer wait goes on.
    if (auto it = waiters_.find(client_uuid); it != waiters_.end() && it->second.id == id) {
        removed.emplace(std::move(it->second));
        waiters_.erase(it);
    }
}

void PendingExternalLogins::cancel(const std::string& client_uuid) {
    std::optional<Waiter> removed;
    {
        std::lock_guard lock(mutex_);
        if (auto it = waiters_.find(client_uuid); it != waiters_.end()) {
            removed.emplace(std::move(it->second));
            waiters_.erase(it);
        }
    }
}

bool PendingExternalLogins::complete(const std::string& client_uuid, std::string login_state) {
    std::optional<Waiter> waiter;
    {
        std::lock_guard lock(mutex_);
        auto it = waiters_.find(client_uuid);
        if (it == waiters_.end()) return false;
        waiter.emplace(std::move(it->second));
        // The entry is gone before the send, so a second callback for the same client finds no
        // waiter and gets false.
        waiters_.erase(it);
    }
    return waiter->sender.send(std::move(login_state));
}

bool PendingExternalLogins::contains(const std::string& client_uuid) const {
    std::lock_guard lock(mutex_);
    return waiters_.contains(client_uuid);
}

std::optional<std::string> login_callback_client(std::string_view link) {
    auto url = boost::urls::parse_uri(link);
    if (!url || url->scheme() != "vantrel" || url->encoded_host() != "auth") return std::nullopt;
    // The path must be one nonempty segment: "/demo" passes, "/" and "/a/b" do not. It is examined
    // in its encoded form, so a "%2F" inside the segment is not taken for a separator.
    const auto path = url->encoded_path();
    if (path.size() < 2 || path.front() != '/' || path.substr(1).find('/') != std::string_view::npos)
        return std::nullopt;
    auto params = url->params();
    auto found = params.find("client_uuid");
    // Rejects both "?client_uuid" and "?client_uuid=". The value is percent-decoded, so "a%2Db"
    // gives "a-b", and the first of several client_uuid parameters counts.
    if (found == params.end() || !(*found).has_value || (*found).value.empty()) return std::nullopt;
    return std::string((*found).value);
}

boost::asio::awaitable<ErrorOr<std::string>> wait_for_external_login(SessionConnection* connection,
                                                                     PendingExternalLogins& logins,
                                                                     fs::path session_folder, std::string client_uuid,
                                                                     std::chrono::steady_clock::duration limit) {
    if (auto state = CO_TRY(chatgpt_state_if_selected(session_folder))) co_return std::move(*state);
    auto entered = logins.enter(client_uuid);
    // Checked again because the state may have been stored between the first check and the entry;
    // without this the session would wait although the login is already there.
    if (auto state = CO_TRY(chatgpt_state_if_selected(session_folder))) {
        logins.cancel(client_uuid);
        co_return std::move(*state);
    }
    auto waited = co_await connection->receive_watched(entered.receiver, limit);
    using End = SessionConnection::Watched<std::string>::End;
    if (waited.end == End::value) co_return std::move(*waited.value);
    // Ended by itself (time limit, shutdown, socket end): its entry goes with it.
    logins.leave(client_uuid, entered.id);
    // The state may also have been stored during the wait without any callback, so a login that
    // did succeed is not reported as missing.
    if (auto state = CO_TRY(chatgpt_state_if_selected(session_folder))) co_return std::move(*state);
    co_return make_error(std::string(kLoginCallbackNotReceived));
}

}  // namespace vantrel::tov
