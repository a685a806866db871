// The page a view shows: a package page ("./page.html"), a local page anywhere on the disk
// ("file:" URL) or a web page ("http://" or "https://" URL).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "packages/paths/package_folder.h"

namespace vantrel::packages {

// The local path a "file:" entry names; nothing when the entry is not a file URL; the failure
// "view entry is not a valid local file URL: <entry>" when its host is neither empty nor
// "localhost".
ErrorOr<std::optional<std::filesystem::path>> local_view_entry_path(std::string_view entry);

// An entry that names a web page: it starts with "http://" or "https://", in lower case.
bool is_web_view_entry(std::string_view entry);

// The entry that a view is loaded from: a web page's URL in the one form that is checked and
// loaded (base/url/web_url.h: "https://ＥＸＡＭＰＬＥ.com" gives "https://example.com/"), any other
// entry as it is written.
std::string loaded_view_entry(std::string_view entry);

// A local page must be a regular file (symbolic links followed), inside the package or not; a
// web page must parse and have a host other than the local server's port on a loopback address
// or "localhost", and is never fetched; any other "://" is refused; the rest are package pages.
ErrorOr<void> validate_view_entry(const PackageFolder& package_dir, std::string_view entry);

}  // namespace vantrel::packages
