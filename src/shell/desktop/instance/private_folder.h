// The program's private folder for its instance socket and tray icon files, named after the
// program: $XDG_RUNTIME_DIR/<program>, or /tmp/<program>-<uid> when XDG_RUNTIME_DIR is not an
// absolute path.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace vantrel::shell::desktop {

// Makes `folder` a private folder of the current user: created with mode 0700 when missing (its
// parent must exist), then checked to be a real folder (a symbolic link is refused, even one to
// a folder of ours), owned by the effective user; group and other access bits are cleared.
ErrorOr<void> ensure_private_folder(const std::filesystem::path& folder);

// The folder that `private_folder` prepares for `program`, from the value of XDG_RUNTIME_DIR
// (null or relative: unusable) and the root of the fallback ("/tmp").
std::filesystem::path private_folder_path(std::string_view program, const char* xdg_runtime_dir,
                                          const std::filesystem::path& fallback_root);

// The private folder of `program` (not empty), created and checked by ensure_private_folder.
ErrorOr<std::filesystem::path> private_folder(std::string_view program);

}  // namespace vantrel::shell::desktop
