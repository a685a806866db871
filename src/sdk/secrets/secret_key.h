// The keys under which applications keep their secrets: 1 to 160 bytes, each an ASCII letter
// or digit, "-", ".", ":" or "_". Keys are compared byte for byte.
#pragma once

#include <string_view>

#include "base/error.h"

namespace vantrel::sdk::secrets {

// Fails with "invalid secret key".
ErrorOr<void> validate_secret_key(std::string_view key);

}  // namespace vantrel::sdk::secrets
