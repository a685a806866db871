// The agent configuration of a session rendered from the configuration template: the paths of
// the two MCP server programs, the page's server address and session cookie, and this
// session's client id, laid into <session>/.codex/config.toml without losing what is stored.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/agent/session.h"

namespace vantrel::tov {

// The text for a TOML basic string (without the quotes): a backslash doubled, tab, line feed
// and carriage return as \t \n \r, a quotation mark as \". Everything else is copied as it is.
std::string escape_toml_basic_string(std::string_view text);

// A path as the configuration names it: invalid UTF-8 replaced by U+FFFD, a leading "\\?\"
// removed and every backslash turned into "/". Not escaped for TOML.
std::string forward_slash_path_text(const std::filesystem::path& path);

struct ConfigPlaceholders {
    std::filesystem::path mcp_dir;
    std::filesystem::path mcp_command;       // vantrel-mcp
    std::filesystem::path plandrel_command;  // plandrel-mcp
    std::optional<std::string> server_url;
    std::optional<std::string> cookie;
};

// Replaces, in this order and every occurrence each time: `command = "{path}/{vantrel-mcp}"`
// by `command = "{mcp_command}"`, `{path}/{plandrel_command}` by `{plandrel_command}` (so a
// template may name either program by folder and name or whole), then `{path}`,
// `{mcp_command}`, `{plandrel_command}` by their path texts, `{vantrel-mcp}` by "vantrel-mcp",
// and `{server_url}` and `{server_cookie}` by the escaped texts (empty when absent).
std::string render_config_template(std::string text, const ConfigPlaceholders& values);

// The plandrel-mcp program beside `mcp_command` (in `mcp_dir` when the command has no folder):
// "plandrel-mcp" when it is a regular file, else "plandrel-mcp-<arch>-unknown-linux-gnu" when
// that is, else the first.
std::filesystem::path plandrel_program(const std::filesystem::path& mcp_command, const std::filesystem::path& mcp_dir);

// Sets mcp_servers.vantrel_mcp.env.CLIENT_UUID, making the tables that are missing; nothing
// is set without a uuid or when one of them exists but is not a table.
void session_config_set_client_uuid(json::Value& config, const std::optional<std::string>& client_uuid);

// Adds to the stored configuration every member it lacks from `rendered` (merge_config_defaults)
// and stores the result.
ErrorOr<void> write_session_config(const std::filesystem::path& session_folder, const json::Value& rendered);

// Lays the "plandrel" and "vantrel_mcp" entries of the rendered mcp_servers over the stored
// ones (merge_config_overwrite) and stores the result: they follow the template on every run,
// members added to them stay, and a PLANDREL_API_URL stored in the plandrel entry's env is kept.
ErrorOr<void> normalize_mcp_server_entries(const std::filesystem::path& session_folder, const json::Value& rendered);

// Renders the template of `paths` for this session and lays it into config.toml. Gives the MCP
// folder as written (canonical when it exists), which the command rules name too.
ErrorOr<std::filesystem::path> write_rendered_config(const AgentPaths& paths, const std::filesystem::path& session_folder,
                                                     const AgentRequestContext& context);

}  // namespace vantrel::tov
