// The icon of a command or view container: "vantrel:<name>" (a built-in icon), a package file
// ("./icon.svg"), or {"light": <package file>, "dark": <package file>} (other members allowed).
#pragma once

#include <filesystem>

#include "base/error.h"
#include "packages/paths/package_folder.h"
#include "base/json/value.h"

namespace vantrel::packages {

ErrorOr<void> parse_contribution_icon(const PackageFolder& package_dir, const json::Value& icon);

}  // namespace vantrel::packages
