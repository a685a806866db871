/*
 * Works out the user's folders from environment variables, with fallbacks under the home folder or
 * /tmp. Nothing is cached or created, so a changed variable shows at the next call. An unset,
 * empty or relative XDG variable comes out of absolute_env as an empty path, which the callers
 * take as the sign to fall back.
 */
#include "base/paths/xdg.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/paths/account.h"

namespace vantrel::paths {

namespace {

std::filesystem::path absolute_env(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return {};
    std::filesystem::path p(v);
    return p.is_absolute() ? p : std::filesystem::path{};
}

}  // namespace

std::optional<std::filesystem::path> find_home_dir() {
    const char* home = std::getenv("HOME");
    // HOME is taken as it stands, even when relative, unlike the values read through absolute_env.
    if (home != nullptr && *home != '\0') return std::filesystem::path(home);
    const auto account = account_record();
    if (account) return std::filesystem::path(account->home);
    return std::nullopt;
}

std::filesystem::path home_dir() { return find_home_dir().value_or("/"); }

std::filesystem::path data_home() {
    auto p = absolute_env("XDG_DATA_HOME");
    return p.empty() ? home_dir() / ".local" / "share" : p;
}

std::filesystem::path data_home_or_temp() {
    if (auto p = absolute_env("XDG_DATA_HOME"); !p.empty()) return p;
    // Asks find_home_dir, not home_dir, whose "/" would hide the missing home and give
    // /.local/share.
    if (auto home = find_home_dir()) return *home / ".local" / "share";
    auto temp = absolute_env("TMPDIR");
    return temp.empty() ? std::filesystem::path("/tmp") : temp;
}

std::filesystem::path config_home() {
    auto p = absolute_env("XDG_CONFIG_HOME");
    return p.empty() ? home_dir() / ".config" : p;
}

std::filesystem::path runtime_dir(std::string_view fallback_name) {
    auto p = absolute_env("XDG_RUNTIME_DIR");
    if (!p.empty()) return p;
    // The user id gives each user a separate name in the shared /tmp: "app" and 1000 give
    // /tmp/app-1000.
    return std::filesystem::path("/tmp") / (std::string(fallback_name) + "-" + std::to_string(::getuid()));
}

std::filesystem::path current_executable() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : p;
}

}  // namespace vantrel::paths
