// The shell's check before it runs one of its own or a facility's commands for a page:
// the command is admitted when an entry of the allowed-command table matches the page's
// context and the calling window's or webview's label, and no denied entry matches.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/capabilities/capability_tables.h"
#include "shell/dispatch/command_access.h"

namespace vantrel::capabilities {

class CapabilityAccess final : public shell::CommandAccess {
public:
    explicit CapabilityAccess(CapabilityTables tables) : tables_(std::move(tables)) {}

    // The admission carries the scopes of every selected entry, in table order.
    [[nodiscard]] std::optional<shell::Admission> admit(std::string_view command,
                                                        const shell::CommandCaller& caller) const override;

    [[nodiscard]] const CapabilityTables& tables() const { return tables_; }

private:
    CapabilityTables tables_;
};

// "Command {} not allowed by ACL", the command as the page named it.
std::string command_refused_message(std::string_view command);

}  // namespace vantrel::capabilities
