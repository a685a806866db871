// The texts of the secrets commands: their own failures, and the lead of a blocking task that
// did not complete ("{}" stands for the runtime's description of it).
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vantrel::sdk::secrets::texts {

inline constexpr std::string_view invalid_key = "invalid secret key";
inline constexpr std::string_view reference_key_mismatch = "stored secret reference does not match its key";
inline constexpr std::string_view reference_application_mismatch =
    "stored secret reference does not match its application";
inline constexpr std::string_view secret_not_utf8 = "stored Keychain secret is not valid UTF-8";
inline constexpr std::string_view missing_from_bundle = "secret is missing from the Keychain bundle";

inline constexpr std::string_view protect_task_failed = "secret protection task failed: {}";
inline constexpr std::string_view reveal_task_failed = "secret reveal task failed: {}";
inline constexpr std::string_view reveal_system_task_failed = "system secret reveal task failed: {}";
inline constexpr std::string_view remove_task_failed = "secret removal task failed: {}";

// `cause`: the Secret Service's own message.
inline std::string store_unavailable(std::string_view cause) {
    return fmt::format("could not access the Secret Service: {}", cause);
}
// What libsecret's answer of no item (NULL, no error) gives where a missing item is a failure:
// the reveal of a removed secret, or of a missing bundle.
inline std::string item_not_found() { return store_unavailable("the item was not found"); }
// `cause`: the JSON reader's description of the fault.
inline std::string bundle_invalid(std::string_view cause) {
    return fmt::format("stored Keychain bundle is invalid: {}", cause);
}

}  // namespace vantrel::sdk::secrets::texts
