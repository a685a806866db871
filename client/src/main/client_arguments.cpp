/*
 * Parses the command line, writes it as JSON matches and copies those into a Config.
 * read_command_line runs the whole chain and finishes with normalize_server_url. The detour
 * through JSON shapes the result: the server text keeps its JSON escapes, and normalize_server_url
 * looks for exactly such escaped quotation marks.
 */
#include "main/client_arguments.h"

#include <algorithm>
#include <vector>

#include <CLI/CLI.hpp>

#include "api/server_url.h"

namespace vantrel::client {
namespace {

// An absent value becomes an explicit null, so every entry built here has both keys.
json::OrderedValue match(const std::optional<std::string>& value, unsigned count) {
    json::OrderedValue entry = json::OrderedValue::object();
    entry["value"] = value ? json::OrderedValue(*value) : json::OrderedValue(nullptr);
    entry["occurrences"] = count;
    return entry;
}

}  // namespace

ErrorOr<ClientArguments> parse_client_arguments(std::span<const std::string> args) {
    ClientArguments parsed;
    // CLI11 keeps references to these locals and writes to them during parse, so they must live
    // until the values are copied into parsed.
    std::string server, title, release;
    CLI::App app{"", "vantrel-client"};
    // Called without a name, this removes CLI11's built-in help flag; -h and --help then fail like
    // any unknown option.
    app.set_help_flag();
    app.allow_extras(false);
    auto* server_option = app.add_option("-s,--server", server);
    auto* title_option = app.add_option("-t,--title", title);
    auto* release_option = app.add_option("-r,--release", release);
    auto* max_option = app.add_flag("-m,--max", parsed.max);
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports bad input by throwing; the exception is turned into an error value here,
        // so callers need no handler for it.
        return make_error(std::string(error.what()));
    }
    parsed.server_count = static_cast<unsigned>(server_option->count());
    parsed.title_count = static_cast<unsigned>(title_option->count());
    parsed.release_count = static_cast<unsigned>(release_option->count());
    parsed.max_count = static_cast<unsigned>(max_option->count());
    // The count decides, not the text, which keeps an option given with an empty value apart from
    // one not given.
    if (parsed.server_count > 0) parsed.server = server;
    if (parsed.title_count > 0) parsed.title = title;
    if (parsed.release_count > 0) parsed.release = release;
    return parsed;
}

ErrorOr<json::OrderedValue> command_line_matches(std::span<const std::string> args) {
    const ClientArguments parsed = TRY(parse_client_arguments(args));
    json::OrderedValue entries = json::OrderedValue::object();
    entries["server"] = match(parsed.server, parsed.server_count);
    entries["title"] = match(parsed.title, parsed.title_count);
    json::OrderedValue max = json::OrderedValue::object();
    max["value"] = parsed.max;
    max["occurrences"] = parsed.max_count;
    entries["max"] = std::move(max);
    entries["release"] = match(parsed.release, parsed.release_count);
    json::OrderedValue matches = json::OrderedValue::object();
    matches["args"] = std::move(entries);
    matches["subcommand"] = nullptr;
    return matches;
}

void apply_command_line_matches(const json::OrderedValue& matches, Config& config) {
    const auto entries = matches.find("args");
    if (entries == matches.end() || !entries->is_object()) return;
    for (const auto& [name, entry] : entries->items()) {
        // The object test comes first because the lookups after it need an object. A missing count
        // reads as 0, so such an entry is skipped and the config's field keeps its value.
        if (!entry.is_object() || entry.value("occurrences", 0) < 1 || !entry.contains("value")) continue;
        const auto& value = entry["value"];
        if (name == "server") {
            // For a text: its JSON escapes kept, its quotation marks gone.
            const std::string text = json::write(value);
            config.url = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
        } else if (name == "title" && value.is_string()) {
            config.title = value.get<std::string>();
        } else if (name == "release" && value.is_string()) {
            config.version = value.get<std::string>();
        } else if (name == "max" && value.is_boolean()) {
            config.maximized = value.get<bool>();
        }
    }
}

void read_command_line(std::span<const std::string> args, Config& config) {
    if (auto matches = command_line_matches(args)) apply_command_line_matches(*matches, config);
    // Stands outside the if, so an address already in config is normalised even when the parse
    // fails.
    config.url = normalize_server_url(std::move(config.url));
}

}  // namespace vantrel::client
