/*
 * Accepts or rejects a secret key by its length and bytes.
 */
#include "sdk/secrets/secret_key.h"

#include <algorithm>

#include "sdk/secrets/secrets_texts.h"

namespace vantrel::sdk::secrets {

namespace {

constexpr std::size_t max_key_bytes = 160;

// Plain ASCII ranges, so the locale has no influence.
constexpr bool is_key_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == ':' || c == '_';
}

}  // namespace

ErrorOr<void> validate_secret_key(std::string_view key) {
    // all_of is true for an empty key, hence the separate test.
    if (key.empty() || key.size() > max_key_bytes || !std::ranges::all_of(key, is_key_byte))
        return make_error(std::string(texts::invalid_key));
    return {};
}

}  // namespace vantrel::sdk::secrets
