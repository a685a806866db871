// A shell plugin whose commands are rows of a native command table: the shell's capability
// check admits a call of "<name>|<command>", and the table's dispatcher runs it like any other
// native command (caller rule, arguments, handler inline or as a task).
#pragma once

#include <string>
#include <vector>

#include "shell/dispatch/command_table.h"
#include "shell/plugin.h"

namespace vantrel::dispatch {

class TablePlugin final : public shell::Plugin {
public:
    // `table` holds rows named "<name>|<command>"; `scripts` go into every page of the app.
    TablePlugin(std::string name, CommandTable table, std::vector<std::string> scripts = {})
        : name_(std::move(name)), table_(std::move(table)), scripts_(std::move(scripts)) {}

    [[nodiscard]] std::string_view name() const override { return name_; }
    [[nodiscard]] std::vector<std::string> page_scripts() const override { return scripts_; }
    // False for a command the table has no row for: the shell answers it as not found.
    bool invoke(shell::Invocation& call, const shell::Admission& admission) override;

private:
    std::string name_;
    CommandTable table_;
    std::vector<std::string> scripts_;
};

}  // namespace vantrel::dispatch
