#include "packages/registry/application_executable.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "base/target_triple.h"
#include "base/text/utf8.h"

namespace vantrel::packages {

namespace fs = std::filesystem;

namespace {

// No component may be "..", and the path may not start at "/"; empty components (repeated or
// trailing "/") and "." are no components.
bool plain_relative_path(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    while (!path.empty()) {
        const auto slash = path.find('/');
        if (path.substr(0, slash) == "..") return false;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return true;
}

bool regular_file(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The same program built for this target: the stem, "-", the triple, then the extension.
std::optional<fs::path> targeted_candidate(const fs::path& first) {
    const fs::path clean = first.lexically_normal();
    const fs::path named = clean.has_filename() ? clean : clean.parent_path();
    const std::string stem = named.stem().string();
    if (stem.empty() || !text::is_valid_utf8(stem) || !named.has_parent_path()) return std::nullopt;
    std::string extension = named.extension().string();
    if (!text::is_valid_utf8(extension)) extension.clear();
    return named.parent_path() / fmt::format("{}-{}{}", stem, kTargetTriple, extension);
}

// Whether `path` is `folder` or lies below it, component by component.
bool inside(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (const auto& part : folder) {
        if (part.empty()) continue;  // a trailing "/" of the folder
        if (p == path.end() || *p != part) return false;
        ++p;
    }
    return true;
}

}  // namespace

ErrorOr<fs::path> resolve_application_executable(const ApplicationPackageRegistry& registry,
                                                 std::string_view application_id, std::string_view path) {
    return registry.with_entry(application_id, [&](const RegisteredApplication* entry) -> ErrorOr<fs::path> {
        if (entry == nullptr) return make_error("application package is not registered");
        if (!plain_relative_path(path)) return make_error(fmt::format("invalid application executable path: {}", path));
        const fs::path first = entry->root_directory / fs::path(std::string(path));
        fs::path chosen = first;
        if (!regular_file(first)) {
            const auto targeted = targeted_candidate(first);
            if (!targeted || !regular_file(*targeted))
                return make_error(fmt::format("application executable does not exist at {}", first.string()));
            chosen = *targeted;
        }
        std::error_code failed;
        const fs::path canonical = fs::canonical(chosen, failed);
        if (failed)
            return make_error(fmt::format("could not resolve application binary: {}",
                                          Error::from_errno(failed.value()).message));
        if (!inside(canonical, entry->package_directory)) return make_error("application executable escapes its package");
        return canonical;
    });
}

}  // namespace vantrel::packages
