// The external logins that sessions wait for, by client uuid, and their completion by the
// callback link that tov-subsystem's host hands over on standard input:
//
//   {"event":"login","url":"vantrel://auth/<provider>?client_uuid=<uuid>&..."}
//
// The link whole is the login state handed to the waiting session. Only the host writes to
// tov-subsystem's standard input, so no page can complete a login.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "runtime/oneshot.h"

namespace vantrel::tov {

class SessionConnection;

inline constexpr std::string_view kLoginCallbackNotReceived = "login callback was not received";
// How long a session waits for the callback of an external login.
inline constexpr std::chrono::steady_clock::duration kExternalLoginTimeLimit = std::chrono::minutes(10);

// At most one waiter per client uuid; entering a new one drops the earlier one's sender, which
// ends that wait without a login state. Each operation holds the mutex for itself only.
class PendingExternalLogins {
public:
    struct Entered {
        rt::OneshotReceiver<std::string> receiver;
        std::uint64_t id;  // tells this wait's entry from a later one of the same client
    };
    Entered enter(const std::string& client_uuid);
    // Removes the entry of a wait that ended by itself, unless a later wait has replaced it.
    void leave(const std::string& client_uuid, std::uint64_t id);
    // Removes the waiter of a client, which then ends without a login state; none is no error.
    void cancel(const std::string& client_uuid);
    // Hands the login state to the waiter of a client; false when none waits.
    bool complete(const std::string& client_uuid, std::string login_state);
    bool contains(const std::string& client_uuid) const;

private:
    struct Waiter {
        rt::OneshotSender<std::string> sender;
        std::uint64_t id;
    };
    mutable std::mutex mutex_;
    std::uint64_t next_id_ = 0;
    std::map<std::string, Waiter> waiters_;
};
// The client uuid of a callback link vantrel://auth/<provider>?client_uuid=<uuid>[&...]; none
// for any other text.
std::optional<std::string> login_callback_client(std::string_view link);

// Waits for the external login of a client: the ChatGPT login state when it is (or becomes)
// present, else the login state that the callback delivers. Ends with "login callback was not
// received" when the wait is replaced or cancelled, after `limit`, at the shutdown or when the
// socket ends; errors of the file reads with their own message.
boost::asio::awaitable<ErrorOr<std::string>> wait_for_external_login(
    SessionConnection* connection, PendingExternalLogins& logins, std::filesystem::path session_folder,
    std::string client_uuid,
    std::chrono::steady_clock::duration limit = kExternalLoginTimeLimit);

}  // namespace vantrel::tov
