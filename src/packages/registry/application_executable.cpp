/*
 * Turns an application id and a relative path into the canonical path of a program file. The path
 * is checked as text, joined to the root folder and tried as written, then under the name from
 * targeted_candidate. The file found is made canonical before the package test, so a symbolic link
 * is judged by its target. Everything runs inside with_entry, because the entry pointer is only
 * good under its lock.
 */
#include "packages/registry/application_executable.h"

#include <optional>
#include <string>

#include <fmt/format.h>

#include "base/target_triple.h"
#include "base/text/utf8.h"
#include "packages/paths/file_checks.h"

namespace vantrel::packages {

namespace fs = std::filesystem;

namespace {

// The same program built for this target: the stem, "-", the triple, then the extension.
std::optional<fs::path> targeted_candidate(const fs::path& first) {
    const fs::path clean = first.lexically_normal();
    // After a trailing slash there is no file name: "bin/tool/" is taken as "bin/tool".
    const fs::path named = clean.has_filename() ? clean : clean.parent_path();
    const std::string stem = named.stem().string();
    if (stem.empty() || !text::is_valid_utf8(stem) || !named.has_parent_path()) return std::nullopt;
    std::string extension = named.extension().string();
    if (!text::is_valid_utf8(extension)) extension.clear();
    return named.parent_path() / fmt::format("{}-{}{}", stem, kTargetTriple, extension);
}

}  // namespace

ErrorOr<fs::path> resolve_application_executable(const ApplicationPackageRegistry& registry,
                                                 std::string_view application_id, std::string_view path) {
    return registry.with_entry(application_id, [&](const RegisteredApplication* entry) -> ErrorOr<fs::path> {
        if (entry == nullptr) return make_error("application package is not registered");
        // The empty test must precede front(). A leading '/' is refused because joining an
        // absolute path would discard the root folder.
        if (path.empty() || path.front() == '/' || steps_up(path))
            return make_error(fmt::format("invalid application executable path: {}", path));
        const fs::path first = entry->root_directory / fs::path(std::string(path));
        fs::path chosen = first;
        if (!names_regular_file(first)) {
            const auto targeted = targeted_candidate(first);
            if (!targeted || !names_regular_file(*targeted))
                return make_error(fmt::format("application executable does not exist at {}", first.string()));
            chosen = *targeted;
        }
        const auto canonical = canonical_path(chosen);
        if (!canonical)
            return make_error(fmt::format("could not resolve application binary: {}", canonical.error().message));
        // The bound is the package folder, not the root folder, so a link to elsewhere in the
        // package passes.
        if (!lies_within(*canonical, entry->package_directory))
            return make_error("application executable escapes its package");
        return *canonical;
    });
}

}  // namespace vantrel::packages
