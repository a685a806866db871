// A capability: which windows and webviews, in which page contexts, are granted which
// commands, each grant with an optional command scope.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/dispatch/command_access.h"

namespace vantrel::capabilities {

struct Grant {
    std::string command;                 // "opener|open_url"
    std::optional<std::uint64_t> scope;  // key into the command scopes
};

struct Capability {
    std::string identifier;
    std::vector<std::string> windows;      // label patterns of the calling window
    std::vector<std::string> webviews;     // label patterns of the calling webview
    bool local = true;                     // granted to the program's own pages
    std::vector<std::string> remote_urls;  // URL patterns of remote pages it is granted to
    std::vector<Grant> grants;
};

// The program's four capabilities, in the order their entries stand in each command's list:
// application frames, main window, splash window, main window remote links.
std::vector<Capability> built_in_capabilities();

// Scopes 1 and 2: both allow "https://*", "http://*", "mailto:*" and "tel:*" and deny nothing.
std::map<std::uint64_t, shell::CommandScope> built_in_command_scopes();

}  // namespace vantrel::capabilities
