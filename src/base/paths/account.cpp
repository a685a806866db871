/*
 * Finds the real user's entry through the re-entrant getpwuid_r and copies its home and shell into
 * strings, because the entry's pointers lead into a local buffer.
 */
#include "base/paths/account.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace vantrel::paths {

std::optional<AccountRecord> account_record() {
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // A user without an entry is a zero return with a null result, so both are tested.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr)
        return std::nullopt;
    return AccountRecord{result->pw_dir ? result->pw_dir : "", result->pw_shell ? result->pw_shell : ""};
}

}  // namespace vantrel::paths
