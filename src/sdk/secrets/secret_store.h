// The items that the secrets commands keep in the user's Secret Service, through libsecret,
// one item per service and account under the program's own schema. Whoever writes the shared
// mount credentials writes them under the same schema.
//
// Each call blocks until the Secret Service answers (and, for a locked keyring, until the user
// unlocks it): run them on the blocking pool, never on the GTK main thread. Failures read
// "could not access the Secret Service: <its message>".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::sdk::secrets {

// The schema's two attributes of an item.
struct ItemName {
    std::string_view service;
    std::string_view account;
};

// Creates the item in the default collection, or replaces the secret of the one there.
ErrorOr<void> store_secret(ItemName item, std::string_view secret);
// The item's secret as it was stored, or nothing when there is no such item.
ErrorOr<std::optional<std::string>> find_secret(ItemName item);
// Deletes the item; no such item is no failure.
ErrorOr<void> delete_secret(ItemName item);

}  // namespace vantrel::sdk::secrets
