// The page command table of vantrel-client: its one capability,
// "desktop-capability", grants the main window's local pages the default sets of the shell's
// nine core areas and of the command-line plugin, and the shell plugin's open command twice;
// resolved against the shell's permission definitions, that is 94 command keys, "shell|open"
// with two grants. The splash window and every remote page get no shell or plugin command.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "lib/capabilities/capability_access.h"
#include "lib/capabilities/capability_tables.h"

namespace vantrel::client {

inline constexpr std::string_view desktop_capability_id = "desktop-capability";
// The windows it names (each holds one webview of the same label): the plugins' command rows
// serve these webviews only, so the rows never reach further than the capability.
inline constexpr std::string_view capability_windows[] = {"main"};

// The capability as it is written: its windows and the permissions it names.
struct CapabilityDocument {
    std::string identifier;
    std::vector<std::string> windows;
    std::vector<std::string> permissions;  // references into the permission definitions
};

CapabilityDocument desktop_capability();

// The compiled table: the capability resolved against the shell's permission definitions.
ErrorOr<capabilities::CapabilityTables> client_page_command_table();

}  // namespace vantrel::client
