// The mount credentials: one item that the environment manager keeps in the Secret Service, a
// JSON object of texts (member name = secret key, member value = secret). Only the built-in mount
// application may read its entries, and only as installed system-wide: the same id in a package
// of the user's own root gets nothing.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "packages/registry/application_package_registry.h"
#include "sdk/secrets/secret_store.h"

namespace vantrel::sdk::secrets {

inline constexpr std::string_view mount_application_id = "dev.vantrel.mount";
inline constexpr ItemName mount_credentials_item{"dev.vantrel.environment-manager", "mount-credentials"};

// Whether `application_id` is the mount application and the registry has its package from the
// system-wide application root. Reads the file system: run it on the blocking pool.
ErrorOr<bool> is_system_mount_application(const packages::ApplicationPackageRegistry& registry,
                                          std::string_view application_id);

// The entry of `key` in the bundle's data; where a name occurs twice, the later member counts.
// Fails with "stored Keychain bundle is invalid: <the reader's text>" or "secret is missing
// from the Keychain bundle".
ErrorOr<std::string> bundle_entry(std::string_view bundle, std::string_view key);

}  // namespace vantrel::sdk::secrets
