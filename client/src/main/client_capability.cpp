/*
 * Describes the client's one capability and compiles it into the page command table. The
 * document's permission names are resolved into allowed and denied commands; the allowed ones
 * become grants before the tables are built, the denied ones are added afterwards.
 */
#include "main/client_capability.h"

#include "lib/capabilities/permission_manifests.h"

namespace vantrel::client {

CapabilityDocument desktop_capability() {
    return {
        .identifier = std::string(desktop_capability_id),
        .windows = {std::begin(capability_windows), std::end(capability_windows)},
        // Local pages only: it names no remote address. The open permission stands twice.
        .permissions = {"core:default", "cli:default", "shell:allow-open", "shell:allow-open"},
    };
}

ErrorOr<capabilities::CapabilityTables> client_page_command_table() {
    const CapabilityDocument document = desktop_capability();
    const auto resolved =
        TRY(capabilities::resolve_permissions(document.permissions, capabilities::shell_permission_manifests()));
    capabilities::Capability capability{.identifier = document.identifier, .windows = document.windows};
    // Repeats are not filtered, so a command allowed twice gets two grants.
    for (const std::string& command : resolved.allow) capability.grants.push_back({command, std::nullopt});
    auto tables = TRY(capabilities::build_capability_tables(std::span(&capability, 1), {}));
    // The Capability above is given grants only, so denials go straight into the finished tables,
    // tied to the same windows.
    for (const std::string& command : resolved.deny)
        tables.denied[command].push_back({std::nullopt, document.windows, {}, std::nullopt});
    return tables;
}

}  // namespace vantrel::client
