// What the installed application list shows of a package: its folder, and the id, name,
// version and icon of its manifest. No other rule of the manifest applies here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::sdk::application_manager {

struct InstalledApplicationSummary {
    std::string folder;   // as the folder listing gives it
    std::string id;
    std::string name;     // the manifest's when it is a string (even empty), else the id
    std::string version;  // the manifest's when it is a string, else ""
    // The first view container's icon when it is built in ("vantrel:...") or a light and dark
    // pair (the whole object); "vantrel:extensions" otherwise.
    json::Value icon;
};

// Reads "vantrel.package.json" of `package`; fails with the file's, the reader's or
// "Application manifest has no id" text. Blocking.
ErrorOr<InstalledApplicationSummary> read_application_summary(const std::filesystem::path& package,
                                                              std::string_view folder);

// {"folder", "id", "name", "version", "icon"}, in that order.
json::OrderedValue summary_json(const InstalledApplicationSummary& summary);

}  // namespace vantrel::sdk::application_manager
