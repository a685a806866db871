// The handlers of the SDK's secrets commands, and their arguments. After the row has checked
// "secrets:readWrite", each checks the key and does its Secret Service work on the blocking pool.
#pragma once

#include <string>
#include <tuple>

#include <boost/asio/awaitable.hpp>

#include "base/json/call_arguments.h"
#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::secrets::handlers {

struct ProtectSecret {
    std::string application_id;
    std::string key;
    std::string value;
};

struct RevealSecret {
    std::string application_id;
    std::string key;
    std::string protected_value;
};

// The commands that name only a key.
struct SecretKey {
    std::string application_id;
    std::string key;
};

// Keeps the value as the application's item of that key (replacing an earlier one); answers
// the reference "keychain:v1:<key>".
boost::asio::awaitable<dispatch::Reply> protect(dispatch::CommandCall call, ProtectSecret args);
// Answers a text that is no reference unchanged, else the secret the reference names; null
// when the Secret Service has no such item.
boost::asio::awaitable<dispatch::Reply> reveal(dispatch::CommandCall call, RevealSecret args);
// There is no secret of the system's own here: always null.
boost::asio::awaitable<dispatch::Reply> reveal_system(dispatch::CommandCall call, SecretKey args);
// Deletes the application's item of that key, if there is one; null.
boost::asio::awaitable<dispatch::Reply> remove(dispatch::CommandCall call, SecretKey args);

}  // namespace vantrel::sdk::secrets::handlers

template <>
struct vantrel::json::Arguments<vantrel::sdk::secrets::handlers::ProtectSecret> {
    using Args = sdk::secrets::handlers::ProtectSecret;
    static constexpr auto fields = std::make_tuple(required("applicationId", &Args::application_id),
                                                   required("key", &Args::key), required("value", &Args::value));
};

template <>
struct vantrel::json::Arguments<vantrel::sdk::secrets::handlers::RevealSecret> {
    using Args = sdk::secrets::handlers::RevealSecret;
    static constexpr auto fields =
        std::make_tuple(required("applicationId", &Args::application_id), required("key", &Args::key),
                        required("protectedValue", &Args::protected_value));
};

template <>
struct vantrel::json::Arguments<vantrel::sdk::secrets::handlers::SecretKey> {
    using Args = sdk::secrets::handlers::SecretKey;
    static constexpr auto fields =
        std::make_tuple(required("applicationId", &Args::application_id), required("key", &Args::key));
};
