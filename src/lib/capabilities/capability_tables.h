// The access-control tables the shell applies to its own and the facilities' commands:
// per command, the capability entries that admit it. Built once at start, never changed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "lib/capabilities/capability.h"
#include "lib/capabilities/remote_url_pattern.h"
#include "shell/dispatch/command_access.h"

namespace vantrel::capabilities {

struct CapabilityEntry {
    std::optional<RemoteUrlPattern> remote;  // empty: the local context
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    std::optional<std::uint64_t> scope;
};

using CommandTable = std::map<std::string, std::vector<CapabilityEntry>, std::less<>>;

struct CapabilityTables {
    CommandTable allowed;
    CommandTable denied;  // same shape; the program denies nothing
    std::map<std::uint64_t, shell::CommandScope> scopes;
    std::map<std::string, shell::CommandScope, std::less<>> global_scopes;  // empty
};

// One entry per context of each capability, appended to the list of every command it grants,
// in capability order. Fails on a URL pattern that cannot be read or a grant naming a scope
// that is not given.
ErrorOr<CapabilityTables> build_capability_tables(std::span<const Capability> capabilities,
                                                  std::map<std::uint64_t, shell::CommandScope> scopes);

// The tables of the built-in capabilities and scopes.
ErrorOr<CapabilityTables> built_in_capability_tables();

}  // namespace vantrel::capabilities
