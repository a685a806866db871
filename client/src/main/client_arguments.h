// The client's command line: "-s"/"--server", "-t"/"--title", "-r"/"--release" with a value
// each and the flag "-m"/"--max", all optional, nothing else (no positional arguments).
#pragma once

#include <optional>
#include <span>
#include <string>

#include "api/config.h"
#include "base/error.h"

namespace vantrel::client {

struct ClientArguments {
    std::optional<std::string> server;
    std::optional<std::string> title;
    std::optional<std::string> release;
    bool max = false;
};

// The arguments after the program's name. Fails on an option not in the table, a missing
// value, or any other token.
ErrorOr<ClientArguments> parse_client_arguments(std::span<const std::string> args);

// The command line into `config`: the server address in its JSON string form, the title and
// release as given, the flag; a command line that does not parse leaves `config` as it was.
// Then the address is normalised (an empty one becomes "http://").
void read_command_line(std::span<const std::string> args, Config& config);

}  // namespace vantrel::client
