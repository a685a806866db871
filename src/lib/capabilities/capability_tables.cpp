/*
 * Turns capabilities, listed by who holds them, into a table looked up by command. Each grant
 * becomes one entry for each context of its capability, in capability, grant and context order,
 * and the first error drops everything built so far. Only allowed entries are produced; nothing is
 * added to the denied ones.
 */
#include "lib/capabilities/capability_tables.h"

#include <fmt/format.h>

namespace vantrel::capabilities {

ErrorOr<CapabilityTables> build_capability_tables(std::span<const Capability> capabilities,
                                                  std::map<std::uint64_t, shell::CommandScope> scopes) {
    CapabilityTables tables;
    tables.scopes = std::move(scopes);
    for (const Capability& capability : capabilities) {
        std::vector<std::optional<RemoteUrlPattern>> contexts;
        // A context without a pattern stands for the program's own pages.
        if (capability.local) contexts.emplace_back(std::nullopt);
        for (const std::string& url : capability.remote_urls) contexts.emplace_back(TRY(RemoteUrlPattern::parse(url)));
        for (const Grant& grant : capability.grants) {
            if (grant.scope && !tables.scopes.contains(*grant.scope))
                return make_error(fmt::format("capability {} grants {} with scope {}, which is not defined",
                                              capability.identifier, grant.command, *grant.scope));
            auto& entries = tables.allowed[grant.command];
            // Local access plus two URL patterns, for example, turns one grant into three entries.
            // A capability with no context leaves the list as it was.
            for (const auto& context : contexts)
                entries.push_back({context, capability.windows, capability.webviews, grant.scope});
        }
    }
    return tables;
}

ErrorOr<CapabilityTables> built_in_capability_tables() {
    const auto capabilities = built_in_capabilities();
    return build_capability_tables(capabilities, built_in_command_scopes());
}

}  // namespace vantrel::capabilities
