// The command line of tuiostrel: the server URL, the debug switch and the opt-in that turns
// certificate verification off.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace tuiostrel {

inline constexpr std::string_view kProgramName = "tuiostrel";
inline constexpr std::string_view kProgramVersion = "0.1.0";
inline constexpr std::string_view kAboutText = "Ostrel in the terminal";
// Written to standard error at start when --insecure is given.
inline constexpr std::string_view kInsecureWarning =
    "warning: --insecure: server certificates are not verified; anyone on the network path can read and change "
    "this session";

struct CommandLine {
    std::string url;
    bool debug = false;
    bool insecure = false;
    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// What the process does instead of running: print `out` to standard output and `err` to
// standard error, then exit with `status` (0 for help and version, 2 for a command-line error).
struct CommandLineExit {
    int status = 0;
    std::string out;
    std::string err;
};

// The command definition: -u/--url (required), -d/--debug, --insecure, -h/--help, -V/--version.
// `into` receives the parsed values and must outlive the returned definition.
std::unique_ptr<CLI::App> build_cli(CommandLine& into);

// Parses the process arguments (argv[0] names the program in the usage line).
std::expected<CommandLine, CommandLineExit> parse_command_line(int argc, const char* const* argv);

// parse_command_line, and on help, version or an error: write the texts and end the process.
CommandLine read_command_line(int argc, const char* const* argv);

}  // namespace tuiostrel
