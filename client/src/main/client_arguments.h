// The client's command line: "-s"/"--server", "-t"/"--title", "-r"/"--release" with a value
// each and the flag "-m"/"--max", all optional, nothing else (no positional arguments).
#pragma once

#include <optional>
#include <span>
#include <string>

#include "api/config.h"
#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::client {

struct ClientArguments {
    std::optional<std::string> server;
    std::optional<std::string> title;
    std::optional<std::string> release;
    bool max = false;
    // How often each was given.
    unsigned server_count = 0, title_count = 0, release_count = 0, max_count = 0;
};

// The arguments after the program's name. Fails on an option not in the table, a missing
// value, or any other token.
ErrorOr<ClientArguments> parse_client_arguments(std::span<const std::string> args);

// The parsed command line as the command-line plugin gives it, to the set-up step and to the
// pages: {"args": {"server": {"value": "...", "occurrences": 1}, "title": ..., "max": {"value":
// true, "occurrences": 1}, "release": ...}, "subcommand": null}; an option not given has the
// value null (the flag false) and 0 occurrences.
ErrorOr<json::OrderedValue> command_line_matches(std::span<const std::string> args);

// The matches into `config`: of the entries that occurred, the server value
// in its compact JSON text without its first and last character, the title and release texts
// as given, the flag when it is a boolean.
void apply_command_line_matches(const json::OrderedValue& matches, Config& config);

// The command line into `config`: its matches, when it parses (else `config` stays as it was);
// then the address is normalised (an empty one becomes "http://").
void read_command_line(std::span<const std::string> args, Config& config);

}  // namespace vantrel::client
