/*
 * Reads, changes and writes the session's configuration file, keeping no state between calls.
 * Reading runs the clean-up, then the UTF-8 read, then the TOML parser; writing renders the whole
 * value before it touches the disk. The update functions load, change the value in memory and
 * store it whole, so a failed load ends them before the store.
 */
#include "subsystems/tov/agent/session/config_file.h"

#include <system_error>

#include <fmt/format.h>

#include "subsystems/tov/agent/session/agent_home_folder.h"
#include "subsystems/tov/agent/session/config_cleanup.h"
#include "subsystems/tov/agent/session/config_merge.h"
#include "subsystems/tov/agent/session/config_text_file.h"
#include "subsystems/tov/agent/session/toml_reader.h"
#include "subsystems/tov/agent/session/toml_writer.h"
#include "base/fs/file_replace.h"

namespace vantrel::tov {

namespace stdfs = std::filesystem;

stdfs::path session_config_file(const stdfs::path& session_folder) {
    return agent_home_folder(session_folder) / "config.toml";
}

ErrorOr<json::Value> read_session_config(const stdfs::path& session_folder) {
    // Has to come before the read below, which must see the rewritten text; a mere read of the
    // configuration can therefore write the file.
    if (auto cleaned = normalize_session_config(session_folder); !cleaned) return make_error(cleaned.error().chain());
    const stdfs::path file = session_config_file(session_folder);
    auto text = read_utf8_file(file);
    if (!text)
        return make_error(fmt::format("failed to read session config {}: {}", path_display(file), text.error().chain()));
    auto config = parse_session_config_toml(*text);
    if (!config)
        return make_error(
            fmt::format("failed to parse session config {} as TOML: {}", path_display(file), config.error().chain()));
    return config;
}

ErrorOr<json::Value> load_session_config_or_empty(const stdfs::path& session_folder) {
    // read_session_config fails on a missing file, hence the check. A file that exists but cannot
    // be read or parsed stays an error, which keeps an update from storing its patch alone over
    // it.
    if (!path_exists(session_config_file(session_folder))) return json::Value::object();
    return read_session_config(session_folder);
}

ErrorOr<void> store_session_config(const stdfs::path& session_folder, const json::Value& config) {
    auto text = render_session_config_toml(config);
    if (!text) return make_error(fmt::format("failed to serialize session config to TOML: {}", text.error().chain()));
    const stdfs::path file = session_config_file(session_folder);
    const stdfs::path folder = file.parent_path();
    std::error_code failed;
    stdfs::create_directories(folder, failed);
    // Only the error code is looked at, because create_directories also returns false when the
    // folder is already there, which is no failure.
    if (failed)
        return make_error(fmt::format("failed to create session config directory {}: {}", path_display(folder),
                                      Error::from_errno(failed.value()).message));
    if (auto written = vantrel::fs::replace_file_contents(file, *text); !written)
        return make_error(
            fmt::format("failed to write session config {}: {}", path_display(file), written.error().chain()));
    return {};
}

ErrorOr<json::Value> update_session_config(const stdfs::path& session_folder, const json::Value& patch,
                                           bool replace) {
    // With `replace` set this copy is stored as it is, so a stored file that no longer parses does
    // not block the update.
    json::Value config = patch;
    if (!replace) {
        config = TRY(load_session_config_or_empty(session_folder));
        // Stored {"a":{"x":1},"l":[1,2]} with the patch {"a":{"y":2},"l":[3]} gives
        // {"a":{"x":1,"y":2},"l":[3]}. A null in the patch is laid over as null; it does not
        // remove the member.
        merge_config_overwrite(config, patch);
    }
    TRY(store_session_config(session_folder, config));
    return config;
}

ErrorOr<json::Value> apply_session_config_keys(const stdfs::path& session_folder, const json::Value& patch) {
    if (!patch.is_object()) return make_error("bridge/config/update with mode=replace_keys requires an object payload");
    json::Value config = TRY(load_session_config_or_empty(session_folder));
    // Setting members by key below needs an object.
    if (!config.is_object()) config = json::Value::object();
    for (const auto& [key, value] : patch.items()) config[key] = value;
    TRY(store_session_config(session_folder, config));
    return config;
}

}  // namespace vantrel::tov
