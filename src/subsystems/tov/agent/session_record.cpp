/*
 * Turns a page's origin into the folder its agent session works in, and remembers which client
 * page uses which folder. The origin is reduced to a slug, the slug is appended to the session
 * root, and the workspace paths all derive from that folder. The path functions keep no state; one
 * mutex guards the table of client pages.
 */
#include "subsystems/tov/agent/session_record.h"

#include <algorithm>

#include "base/paths/xdg.h"
#include "base/text/utf8.h"
#include "subsystems/tov/agent/session/agent_home_folder.h"
#include "subsystems/tov/agent/session/config_file.h"

namespace vantrel::tov {

namespace fs = std::filesystem;

namespace {

// The components of a path as a path's reader sees them: "a//b/./c/" is a, b, c.
std::vector<fs::path> components(const fs::path& path) {
    // Compares text alone, so ".." and links stay unresolved. A leading "." is kept: "./a" differs
    // from "a". The empty part after a trailing slash is dropped.
    std::vector<fs::path> parts;
    for (const auto& part : path)
        if (!part.empty() && (part != "." || parts.empty())) parts.push_back(part);
    return parts;
}

}  // namespace

fs::path vantrel_data_folder() { return paths::data_home_or_temp() / "Vantrel"; }

fs::path agent_session_root() { return vantrel_data_folder() / "ai"; }

fs::path session_artifacts_folder(const fs::path& session_folder) {
    return agent_home_folder(session_folder) / "artifacts";
}

std::string derive_session_slug(const std::optional<std::string>& server_url) {
    if (!server_url) return "default";
    std::string_view rest = *server_url;
    if (auto sep = rest.find("://"); sep != std::string_view::npos) rest.remove_prefix(sep + 3);
    rest = rest.substr(0, rest.find('/'));

    std::string slug;
    for (std::size_t at = 0; at < rest.size();) {
        const unsigned char c = static_cast<unsigned char>(rest[at]);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-';
        slug += kept ? static_cast<char>(c) : '_';
        // One "_" for a whole character, however many bytes it takes; a byte that starts no
        // valid sequence counts as a character of its own.
        char32_t ignored = 0;
        const std::size_t length = kept ? 1 : text::decode_utf8(rest, at, ignored);
        // At least one byte is consumed even if the decoder reports 0, or the loop would never
        // end.
        at += std::max<std::size_t>(length, 1);
    }
    // Trimming comes last: "[::1]" first becomes "___1_", then "1", while "..." leaves nothing and
    // gives the default.
    const auto first = slug.find_first_not_of('_');
    if (first == std::string::npos) return "default";
    const auto last = slug.find_last_not_of('_');
    return slug.substr(first, last - first + 1);
}

AgentSessionWorkspace AgentSessionWorkspace::in(const fs::path& session_folder) {
    const fs::path home = agent_home_folder(session_folder);
    // The values are positional and must follow the members' declaration order; all are paths, so
    // a swap would still compile.
    return AgentSessionWorkspace{session_folder, home, session_config_file(session_folder), home / "history",
                                 session_artifacts_folder(session_folder)};
}

AgentSessionWorkspace AgentSessionWorkspace::for_server_url(const std::optional<std::string>& server_url) {
    return in(agent_session_root() / derive_session_slug(server_url));
}

void AgentSessionDirs::set(const std::string& client_uuid, fs::path session_folder) {
    std::lock_guard lock(mutex_);
    folders_.insert_or_assign(client_uuid, std::move(session_folder));
}

std::optional<std::string> AgentSessionDirs::client_of(const fs::path& session_folder) const {
    // Split before locking, so the mutex covers just the scan. The map is ordered, so the lowest
    // matching client id wins.
    const auto wanted = components(session_folder);
    std::lock_guard lock(mutex_);
    for (const auto& [client, folder] : folders_)
        if (components(folder) == wanted) return client;
    return std::nullopt;
}

void AgentSessionDirs::remove(const std::string& client_uuid) {
    std::lock_guard lock(mutex_);
    folders_.erase(client_uuid);
}

std::size_t AgentSessionDirs::size() const {
    std::lock_guard lock(mutex_);
    return folders_.size();
}

}  // namespace vantrel::tov
