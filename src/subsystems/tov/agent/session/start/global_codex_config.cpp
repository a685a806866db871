/*
 * Finds the user's Codex home from the environment, creates it, and seeds its configuration from
 * the template if there is none yet. The template is read only in that last case, so a missing
 * template goes unnoticed while the configuration exists.
 */
#include "subsystems/tov/agent/session/start/global_codex_config.h"

#include <cstdlib>
#include <system_error>

#include "base/fs/read_file.h"
#include "subsystems/tov/agent/session/agent_home_texts.h"
#include "subsystems/tov/agent/session/config_text_file.h"
#include "subsystems/tov/agent/session/start/start_texts.h"
#include "base/fs/file_replace.h"

namespace vantrel::tov {

namespace stdfs = std::filesystem;

std::optional<stdfs::path> global_codex_home() {
    // Only a null result counts as unset: CODEX_HOME set to an empty text still wins over HOME.
    if (const char* codex_home = std::getenv("CODEX_HOME")) return stdfs::path(codex_home);
    if (const char* home = std::getenv("HOME")) return stdfs::path(home) / ".codex";
    return std::nullopt;
}

ErrorOr<void> ensure_global_codex_config(const stdfs::path& default_template) {
    const auto home = global_codex_home();
    if (!home) return make_error(std::string(start_texts::resolve_home));
    std::error_code failed;
    // A folder that is already there is no failure.
    stdfs::create_directories(*home, failed);
    if (failed)
        return make_error(agent_home_texts::failed(start_texts::create_codex_home, *home, Error::from_errno(failed.value())));
    const stdfs::path config = *home / "config.toml";
    // This check has to stay ahead of the write, which would replace the user's own settings.
    if (path_exists(config)) return {};
    auto text = vantrel::fs::read_file(default_template);
    if (!text)
        return make_error(agent_home_texts::failed(start_texts::read_default_config, default_template, std::move(text).error()));
    if (auto written = vantrel::fs::replace_file_contents(config, *text); !written)
        return make_error(agent_home_texts::failed(start_texts::write_config, config, std::move(written).error()));
    return {};
}

}  // namespace vantrel::tov
