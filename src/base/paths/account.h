// The real user's entry in the system's user database.
#pragma once

#include <optional>
#include <string>

namespace vantrel::paths {

struct AccountRecord {
    std::string home;   // may be empty
    std::string shell;  // the login shell; may be empty
};

// None when the database has no entry for the real user id.
std::optional<AccountRecord> account_record();

}  // namespace vantrel::paths
