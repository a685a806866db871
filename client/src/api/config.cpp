/*
 * Turns JSON text into a Config and finds the address to use when none was set. The Record
 * specialisation ties keys to members, parse_client_config reads through it, and fallback_url
 * chains file read, parse and extraction, putting the path in front of either failure.
 */
#include "api/config.h"

#include "base/fs/read_file.h"
#include "base/json/reader.h"
#include "base/paths/xdg.h"

template <>
struct vantrel::json::Record<vantrel::client::Config> {
    using Config = client::Config;
    static constexpr std::string_view name = "Config";
    static constexpr bool array_form = false;
    static constexpr auto fields =
        std::make_tuple(required("url", &Config::url), defaulted("title", &Config::title),
                        defaulted("version", &Config::version), required("maximized", &Config::maximized));
};

namespace vantrel::client {

ErrorOr<Config> parse_client_config(std::string_view text) { return json::read<Config>(text); }

ErrorOr<std::filesystem::path> resource_folder() {
    // A program at /opt/x/bin/vantrel-client gives /opt/x/bin/../share/vantrel-client, which
    // canonical shortens to /opt/x/share/vantrel-client.
    const auto folder = paths::current_executable().parent_path() / ".." / "share" / "vantrel-client";
    std::error_code error;
    auto resolved = std::filesystem::canonical(folder, error);
    if (error) return make_error(Error("could not resolve the resource folder " + folder.string(),
                                       Error::from_errno(error.value())));
    return resolved;
}

ErrorOr<std::string> fallback_url(const std::filesystem::path& resources) {
    const auto path = resources / "bin" / "config.json";
    auto text = fs::read_file(path);
    if (!text) return make_error(Error("could not read " + path.string(), text.error()));
    auto config = parse_client_config(*text);
    if (!config) return make_error(Error("could not read " + path.string(), config.error()));
    // An empty "url" is still a success here: only a missing or mistyped one fails, in the parse
    // above.
    return std::move(config->url);
}

}  // namespace vantrel::client
