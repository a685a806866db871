#include "main/client_arguments.h"

#include <algorithm>
#include <vector>

#include <CLI/CLI.hpp>

#include "api/server_url.h"

namespace vantrel::client {

ErrorOr<ClientArguments> parse_client_arguments(std::span<const std::string> args) {
    ClientArguments parsed;
    std::string server, title, release;
    CLI::App app{"", "vantrel-client"};
    app.set_help_flag();
    app.allow_extras(false);
    auto* server_option = app.add_option("-s,--server", server);
    auto* title_option = app.add_option("-t,--title", title);
    auto* release_option = app.add_option("-r,--release", release);
    app.add_flag("-m,--max", parsed.max);
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        return make_error(std::string(error.what()));
    }
    if (server_option->count() > 0) parsed.server = server;
    if (title_option->count() > 0) parsed.title = title;
    if (release_option->count() > 0) parsed.release = release;
    return parsed;
}

void read_command_line(std::span<const std::string> args, Config& config) {
    if (auto parsed = parse_client_arguments(args)) {
        if (parsed->server) config.url = server_value_text(*parsed->server);
        if (parsed->title) config.title = *parsed->title;
        if (parsed->release) config.version = *parsed->release;
        if (parsed->max) config.maximized = true;
    }
    config.url = normalize_server_url(std::move(config.url));
}

}  // namespace vantrel::client
