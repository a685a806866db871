// Which folders of the user's applications folder hold a removable package: a folder directly
// inside it, named plainly, with no symbolic link at the applications folder, at the package
// folder or anywhere below it. Blocking: file work.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace vantrel::sdk::application_manager {

// Fails for a symbolic link at `path` itself (never followed), or with the system's text when
// its metadata cannot be read.
ErrorOr<void> reject_linked_application_path(const std::filesystem::path& path);
// The same for `path` and, when it is a folder, everything below it; the first failure wins.
ErrorOr<void> reject_linked_application_tree(const std::filesystem::path& path);
// The canonical path of the package folder `name` inside `applications`: the name is not
// empty, "." or "..", and holds no "/", ":" or "\"; the folder lies directly inside the
// canonical applications folder.
ErrorOr<std::filesystem::path> resolve_removable_application_folder(const std::filesystem::path& applications,
                                                                    std::string_view name);
// Checks the folder again and removes it with everything in it, links removed as links: fails
// with the rule's text, with "Application location changed during removal" when it now
// resolves elsewhere than `expected`, or with "Could not remove application: <system text>"
// (what was removed stays removed).
ErrorOr<void> delete_application_folder(const std::filesystem::path& applications, std::string_view name,
                                        const std::filesystem::path& expected);

}  // namespace vantrel::sdk::application_manager
