// The command-line plugin ("cli"): it parses the program's arguments against the argument
// table and answers its one command, "cli|cli_matches", with the matches; the
// set-up step asks it for the same matches. Its page interface is
// window.__VANTREL_CLI__.getMatches().
#pragma once

#include <memory>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "shell/dispatch/command_row.h"

namespace vantrel::client {

// The arguments after the program's name; managed, so that the command finds them.
class CommandLine {
public:
    explicit CommandLine(std::vector<std::string> args) : args_(std::move(args)) {}
    // Fails as the parser does (an option not in the table, a missing value, another token).
    [[nodiscard]] ErrorOr<json::OrderedValue> matches() const;

private:
    std::vector<std::string> args_;
};

// Its rows, for the program's table.
std::span<const dispatch::CommandRow> command_line_commands();

// Its page interface, for every page of the app.
std::string_view command_line_page_script();

}  // namespace vantrel::client
