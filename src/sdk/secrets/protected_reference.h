// What an application keeps in place of a protected secret: "keychain:v1:<key>" names its own
// item of that key, "keychain:v2:<key>" the entry of that key in the shared mount credentials.
// The form is told by the first 12 bytes, exactly; any other text is no reference.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::sdk::secrets {

inline constexpr std::string_view own_item_prefix = "keychain:v1:";
inline constexpr std::string_view bundle_prefix = "keychain:v2:";

enum class ReferenceKind : std::uint8_t { none, own_item, bundle };

struct ProtectedReference {
    ReferenceKind kind;
    std::string_view named_key;  // what follows the prefix; empty for `none`
};

inline ProtectedReference read_reference(std::string_view text) {
    if (text.starts_with(own_item_prefix)) return {ReferenceKind::own_item, text.substr(own_item_prefix.size())};
    if (text.starts_with(bundle_prefix)) return {ReferenceKind::bundle, text.substr(bundle_prefix.size())};
    return {ReferenceKind::none, {}};
}

// The reference that protecting `key` answers.
inline std::string own_item_reference(std::string_view key) { return std::string(own_item_prefix).append(key); }

}  // namespace vantrel::sdk::secrets
