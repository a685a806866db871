/*
 * Reads and writes the login state files in a session's agent home. Reads of the selector and the
 * ChatGPT state go through trimmed_state, which turns an absent or blank file into none, while the
 * whole-file readers report a missing file as an error. Writes go through write_state_file, which
 * makes the agent home first and then replaces the file through write_secret_file. Nothing is
 * cached, so each call sees what is on disk at that moment.
 */
#include "subsystems/tov/agent/session/bootstrap/login/login_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "base/fs/atomic_write.h"
#include "base/fs/read_file.h"
#include "base/json/node.h"
#include "base/text/utf8.h"

namespace vantrel::tov {

namespace fs = std::filesystem;

namespace {

// Any failure of stat counts as unreadable, be it a missing file or a folder that may not be
// searched. Success says nothing about the content: an existing file without read permission
// passes here and fails in the read that follows.
bool metadata_readable(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0;
}

// The trimmed text of a file, none when it has no readable metadata or is blank.
ErrorOr<std::optional<std::string>> trimmed_state(const fs::path& file, ErrorOr<std::string> (*read)(const fs::path&),
                                                  const fs::path& session_folder) {
    // file serves only this check, while read finds its path from session_folder; the caller must
    // pass a pair that names the same file. One that vanishes between the check and the read gives
    // an error, not none.
    if (!metadata_readable(file)) return std::nullopt;
    const std::string text = TRY(read(session_folder));
    const std::string_view trimmed = text::trim(text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

// Folds the system error into a single message, unlike the write errors here, which keep it as a
// separate cause.
ErrorOr<std::string> read_with_message(const fs::path& file, std::string_view what) {
    auto text = vantrel::fs::read_file(file);
    if (!text) return make_error(fmt::format("failed to read {} {}: {}", what, file.string(), text.error().message));
    return text;
}

// Writes a state file; the messages name the folder or the file, the system error is the cause.
ErrorOr<void> write_state_file(const fs::path& session_folder, std::string_view name, std::string_view text,
                               std::string_view what) {
    // The folder must exist before the file can be written into it, and a session's first write
    // may come before anything else has made it.
    if (auto made = create_agent_home(session_folder); !made)
        return make_error(Error(fmt::format("failed to create config directory {}", agent_home_folder(session_folder).string()),
                                made.error()));
    const fs::path file = login_state_path(session_folder, name);
    if (auto written = write_secret_file(file, text); !written)
        return make_error(Error(fmt::format("failed to write {} {}", what, file.string()), written.error()));
    return {};
}

}  // namespace

fs::path login_state_path(const fs::path& session_folder, std::string_view name) {
    return agent_home_folder(session_folder) / name;
}

ErrorOr<void> write_secret_file(const fs::path& file, std::string_view text) {
    // keep_existing_mode is off so that a file already there with a wider mode, say 0644, ends up
    // as 0600 and does not pass its old mode on to the replacement.
    return vantrel::fs::write_file_atomically(file, text, {.mode = 0600, .keep_existing_mode = false});
}

ErrorOr<std::string> read_login_file(const fs::path& session_folder) {
    return read_with_message(login_state_path(session_folder, kLoginFile), "login file");
}

ErrorOr<std::optional<std::string>> read_login_selector(const fs::path& session_folder) {
    return trimmed_state(login_state_path(session_folder, kLoginFile), &read_login_file, session_folder);
}

ErrorOr<void> write_login_selector(const fs::path& session_folder, std::string_view selector) {
    return write_state_file(session_folder, kLoginFile, selector, "login file");
}

ErrorOr<std::string> read_chatgpt_login_file(const fs::path& session_folder) {
    return read_with_message(login_state_path(session_folder, kChatgptFile), "ChatGPT login file");
}

ErrorOr<std::optional<std::string>> read_chatgpt_login_state(const fs::path& session_folder) {
    return trimmed_state(login_state_path(session_folder, kChatgptFile), &read_chatgpt_login_file, session_folder);
}

ErrorOr<void> write_chatgpt_login_file(const fs::path& session_folder, std::string_view text) {
    return write_state_file(session_folder, kChatgptFile, text, "ChatGPT login file");
}

ErrorOr<void> clear_chatgpt_auth_file(const fs::path& session_folder) {
    const fs::path file = login_state_path(session_folder, kAuthFile);
    // ENOENT counts as success, so clearing twice is harmless.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
        return make_error(Error(fmt::format("failed to clear ChatGPT auth file {}", file.string()),
                                Error::from_errno(errno)));
    return {};
}

ErrorOr<bool> chatgpt_login_active(const fs::path& session_folder) {
    // A nonblank state settles it without looking at the auth file. Its content is not parsed:
    // "abc" already counts as active, though chatgpt_login_value gives null for it.
    if (TRY(read_chatgpt_login_state(session_folder))) return true;
    const fs::path file = login_state_path(session_folder, kAuthFile);
    if (!metadata_readable(file)) return false;
    auto text = vantrel::fs::read_file(file);
    if (!text)
        return make_error(Error(fmt::format("failed to read ChatGPT auth file {}", file.string()), text.error()));
    // A blank auth file is an error here, since empty text is not valid JSON; for the state files
    // blank means none.
    auto parsed = json::parse_value(*text);
    if (!parsed)
        return make_error(Error(fmt::format("failed to parse ChatGPT auth file {}", file.string()),
                                Error("the file is not valid JSON")));
    // Valid JSON of another shape just means "not active": [] and {"auth_mode":1} both give false,
    // {"auth_mode":"chatgpt"} gives true.
    if (!parsed->is_object()) return false;
    auto mode = parsed->find("auth_mode");
    return mode != parsed->end() && mode->is_string() && mode->get<std::string>() == kChatgptSelector;
}

json::Value chatgpt_login_value(const fs::path& session_folder) {
    auto text = read_chatgpt_login_file(session_folder);
    // Errors become null because the value goes into a snapshot for the page, where a missing
    // state is an ordinary case.
    if (!text) return nullptr;
    auto parsed = json::parse_value(*text);
    if (!parsed) return nullptr;
    return std::move(*parsed);
}

}  // namespace vantrel::tov
