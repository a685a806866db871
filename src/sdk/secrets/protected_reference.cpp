/*
 * Splits a reference into its kind and key: "keychain:v2:db" gives bundle and "db". The key is a
 * view into the caller's text.
 */
#include "sdk/secrets/protected_reference.h"

namespace vantrel::sdk::secrets {

ProtectedReference read_reference(std::string_view text) {
    if (text.starts_with(own_item_prefix)) return {ReferenceKind::own_item, text.substr(own_item_prefix.size())};
    if (text.starts_with(bundle_prefix)) return {ReferenceKind::bundle, text.substr(bundle_prefix.size())};
    return {ReferenceKind::none, {}};
}

}  // namespace vantrel::sdk::secrets
