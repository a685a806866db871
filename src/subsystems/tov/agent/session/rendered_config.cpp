/*
 * Turns the configuration template into the session's stored configuration. write_rendered_config
 * reads the template, resolves the MCP paths, fills the placeholders as plain text, parses the
 * result as TOML and adds the client id. The parsed value then goes into the stored configuration
 * in two passes: the first adds what is missing, the second lays the two MCP server entries over
 * the stored ones. Each pass loads the stored configuration afresh and stores it again, so the
 * second builds on the first one's result.
 */
#include "subsystems/tov/agent/session/rendered_config.h"

#include <sys/stat.h>

#include <system_error>

#include "base/target_triple.h"
#include "base/text/replace.h"
#include "base/text/utf8.h"
#include "subsystems/tov/agent/session/agent_home_folder.h"
#include "subsystems/tov/agent/session/agent_home_texts.h"
#include "subsystems/tov/agent/session/config_file.h"
#include "subsystems/tov/agent/session/config_merge.h"
#include "subsystems/tov/agent/session/config_text_file.h"
#include "subsystems/tov/agent/session/toml_reader.h"

namespace vantrel::tov {

namespace {

namespace stdfs = std::filesystem;
namespace texts = agent_home_texts;

// stat follows symbolic links, so a link to a regular file counts, while a folder, a dangling link
// or a failed stat gives false.
bool names_regular_file(const stdfs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The canonical path of an MCP path that exists; one that does not is used as configured,
// with a warning.
ErrorOr<stdfs::path> resolve_mcp_path(const stdfs::path& path, std::string_view missing_warning,
                                      std::string_view field, std::string_view failure) {
    if (!path_exists(path)) {
        log::warn(texts::kAgentHomeLog, missing_warning, {{field, path_display(path)}});
        return path;
    }
    // The error_code form turns a failure, such as the path vanishing after the check above, into
    // a returned error instead of an exception.
    std::error_code failed;
    stdfs::path canonical = stdfs::canonical(path, failed);
    if (failed) return make_error(texts::failed(failure, path, Error::from_errno(failed.value())));
    return canonical;
}

// Finds the member or adds it as an empty object, and gives null when it exists as something else,
// so a caller can stop without overwriting that value. The pointer leads into `object` itself:
// writes through it change the configuration.
json::Value* member_object(json::Value& object, const char* name) {
    auto found = object.find(name);
    if (found == object.end()) found = object.emplace(name, json::Value::object()).first;
    return found->is_object() ? &*found : nullptr;
}

// Presence is what counts, not the value: an empty PLANDREL_API_URL is a stored one too.
bool has_stored_plandrel_api_url(const json::Value& entry) {
    if (!entry.is_object()) return false;
    const auto env = entry.find("env");
    return env != entry.end() && env->is_object() && env->contains("PLANDREL_API_URL");
}

}  // namespace

std::string escape_toml_basic_string(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            default: out += c;
        }
    }
    return out;
}

std::string forward_slash_path_text(const stdfs::path& path) {
    std::string text = text::from_utf8_lossy(path.native());
    // The prefix has to go before the backslashes are turned, since it would no longer match
    // afterwards: "\\?\C:\tools" becomes "C:\tools" and then "C:/tools".
    if (text.starts_with("\\\\?\\")) text.erase(0, 4);
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

std::string render_config_template(std::string text, const ConfigPlaceholders& values) {
    using text::replace_every;
    // The combined forms must be replaced before `{path}` is. Otherwise this line would end up
    // naming vantrel-mcp inside mcp_dir, even when the configured command lies elsewhere.
    text = replace_every(std::move(text), "command = \"{path}/{vantrel-mcp}\"", "command = \"{mcp_command}\"");
    // plandrel_command is a whole path already. With mcp_dir "/opt/mcp", leaving the folder in
    // front would give "/opt/mcp//opt/mcp/plandrel-mcp".
    text = replace_every(std::move(text), "{path}/{plandrel_command}", "{plandrel_command}");
    text = replace_every(std::move(text), "{path}", forward_slash_path_text(values.mcp_dir));
    text = replace_every(std::move(text), "{mcp_command}", forward_slash_path_text(values.mcp_command));
    text = replace_every(std::move(text), "{plandrel_command}", forward_slash_path_text(values.plandrel_command));
    text = replace_every(std::move(text), "{vantrel-mcp}", "vantrel-mcp");
    // Escaping keeps a quotation mark or backslash in the value from ending or altering the TOML
    // string around it; an absent value leaves an empty string.
    text = replace_every(std::move(text), "{server_url}", escape_toml_basic_string(values.server_url.value_or("")));
    text = replace_every(std::move(text), "{server_cookie}", escape_toml_basic_string(values.cookie.value_or("")));
    return text;
}

// For "/opt/a/vantrel-mcp" the folder is "/opt/a"; a bare "vantrel-mcp" has no parent path, so
// mcp_dir is used. Finding neither program is no error here: the plain name is returned and its
// absence is not reported.
stdfs::path plandrel_program(const stdfs::path& mcp_command, const stdfs::path& mcp_dir) {
    const stdfs::path folder = mcp_command.has_parent_path() ? mcp_command.parent_path() : mcp_dir;
    const stdfs::path plain = folder / "plandrel-mcp";
    if (names_regular_file(plain)) return plain;
    stdfs::path targeted = folder / ("plandrel-mcp-" + std::string(kTargetTriple));
    if (names_regular_file(targeted)) return targeted;
    return plain;
}

void session_config_set_client_uuid(json::Value& config, const std::optional<std::string>& client_uuid) {
    if (!client_uuid || !config.is_object()) return;
    // A null from one level is passed down the chain, so a member that is not a table ends the
    // walk with nothing set. An empty configuration gains mcp_servers, vantrel_mcp and env on the
    // way.
    json::Value* servers = member_object(config, "mcp_servers");
    json::Value* entry = servers ? member_object(*servers, "vantrel_mcp") : nullptr;
    json::Value* env = entry ? member_object(*entry, "env") : nullptr;
    if (env) (*env)["CLIENT_UUID"] = *client_uuid;
}

ErrorOr<void> write_session_config(const stdfs::path& session_folder, const json::Value& rendered) {
    json::Value stored = TRY(load_session_config_or_empty(session_folder));
    // Stored values win in this pass, so a changed template value for a member that already exists
    // does not arrive through it.
    merge_config_defaults(stored, rendered);
    return store_session_config(session_folder, stored);
}

ErrorOr<void> normalize_mcp_server_entries(const stdfs::path& session_folder, const json::Value& rendered) {
    if (!rendered.is_object()) return {};
    const auto rendered_servers = rendered.find("mcp_servers");
    // A template without an mcp_servers table leaves the stored file unread and unwritten.
    if (rendered_servers == rendered.end() || !rendered_servers->is_object()) return {};
    json::Value stored = TRY(load_session_config_or_empty(session_folder));
    if (!stored.is_object()) return make_error(std::string(texts::stored_root_not_object));
    json::Value* stored_servers = member_object(stored, "mcp_servers");
    if (!stored_servers) return make_error(std::string(texts::stored_servers_not_object));
    for (const char* name : {"plandrel", "vantrel_mcp"}) {
        const auto entry = rendered_servers->find(name);
        // A server the template does not name keeps its stored entry unchanged.
        if (entry == rendered_servers->end()) continue;
        json::Value& stored_entry = (*stored_servers)[name];
        // Looking up a missing name leaves a null entry; it becomes an object so that the merge
        // has a table to fill.
        if (stored_entry.is_null()) stored_entry = json::Value::object();
        // The patch is a copy because `rendered` is const and the URL may have to be taken out of
        // it.
        json::Value patch = *entry;
        // With URL A stored and B rendered, B is dropped from the patch and A survives the
        // overwrite. With none stored, B stays in the patch and is laid in.
        if (std::string_view(name) == "plandrel" && has_stored_plandrel_api_url(stored_entry) && patch.is_object()) {
            if (const auto env = patch.find("env"); env != patch.end() && env->is_object()) env->erase("PLANDREL_API_URL");
        }
        merge_config_overwrite(stored_entry, patch);
    }
    return store_session_config(session_folder, stored);
}

// Reading, resolving and parsing all come before the first store, so a template that cannot be
// read or parsed leaves the stored configuration as it was.
ErrorOr<stdfs::path> write_rendered_config(const AgentPaths& paths, const stdfs::path& session_folder,
                                           const AgentRequestContext& context) {
    auto template_text = read_utf8_file(paths.config_template);
    if (!template_text)
        return make_error(texts::failed(texts::read_config_template, paths.config_template, std::move(template_text).error()));
    const stdfs::path mcp_dir =
        TRY(resolve_mcp_path(paths.mcp_dir, texts::mcp_dir_missing, "mcp_dir", texts::resolve_mcp_dir));
    const stdfs::path mcp_command =
        TRY(resolve_mcp_path(paths.mcp_bin, texts::mcp_bin_missing, "mcp_bin", texts::resolve_mcp_bin));
    log::info(texts::kAgentHomeLog, texts::preparing_config,
              {{"session_dir", path_display(session_folder)},
               {"mcp_dir", path_display(mcp_dir)},
               {"mcp_command", path_display(mcp_command)},
               {"config_template", path_display(paths.config_template)}});

    const std::string rendered_text = render_config_template(
        std::move(*template_text), {.mcp_dir = mcp_dir,
                                    .mcp_command = mcp_command,
                                    .plandrel_command = plandrel_program(mcp_command, mcp_dir),
                                    .server_url = context.server_url,
                                    .cookie = context.cookie});
    if (auto made = create_agent_home(session_folder); !made)
        return make_error(texts::failed(texts::create_home, agent_home_folder(session_folder), std::move(made).error()));
    auto rendered = parse_session_config_toml(rendered_text);
    if (!rendered)
        return make_error(texts::failed(texts::parse_rendered_config, paths.config_template, std::move(rendered).error()));
    // The id goes into the rendered value, not the stored one, so that the overwriting pass
    // carries it. The pass that adds defaults would keep the id of an earlier run.
    session_config_set_client_uuid(*rendered, context.client_uuid);
    TRY(write_session_config(session_folder, *rendered));
    TRY(normalize_mcp_server_entries(session_folder, *rendered));
    return mcp_dir;
}

}  // namespace vantrel::tov
