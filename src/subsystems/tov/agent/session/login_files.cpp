/*
 * Prepares the login state files in a session's agent home, taking their first content from
 * optional templates. The agent home is made first, then the key file, the login selector and the
 * ChatGPT state follow in that order, and the first failure ends the run with an error. The key
 * file and the selector are written when missing and otherwise left alone, whereas the ChatGPT
 * state is emptied again on each run unless a template for it exists.
 */
#include "subsystems/tov/agent/session/login_files.h"

#include <string>

#include "base/fs/atomic_write.h"
#include "base/text/utf8.h"
#include "subsystems/tov/agent/session/agent_home_folder.h"
#include "subsystems/tov/agent/session/agent_home_texts.h"
#include "subsystems/tov/agent/session/bootstrap/login/api_key.h"
#include "subsystems/tov/agent/session/config_text_file.h"

namespace vantrel::tov {

namespace {

namespace stdfs = std::filesystem;
namespace texts = agent_home_texts;

// With keep_existing_mode off, a file that is replaced gets mode 0600 too, whatever mode it had
// before.
ErrorOr<void> write_secret(const stdfs::path& file, std::string_view bytes, std::string_view failure) {
    auto written = fs::write_file_atomically(file, bytes, {.mode = 0600, .keep_existing_mode = false});
    if (!written) return make_error(texts::failed(failure, file, std::move(written).error()));
    return {};
}

// The template's text, or empty text when there is no template.
ErrorOr<std::string> template_text(const stdfs::path& file, std::string_view failure) {
    if (!path_exists(file)) return std::string();
    auto text = read_utf8_file(file);
    if (!text) return make_error(texts::failed(failure, file, std::move(text).error()));
    return text;
}

ErrorOr<void> seed_key_file(const stdfs::path& template_folder, const stdfs::path& session_folder) {
    const stdfs::path target = agent_home_folder(session_folder) / "openai-api-key.file";
    // Existence alone decides: an empty key file is kept as well, so a template changed later does
    // not reach a session that already has this file.
    if (path_exists(target)) return {};
    const stdfs::path key_template = template_folder / "openai-api-key.file";
    // The template is the installer's setting of the key: stored trimmed, as the page's key is.
    const std::string shipped = TRY(template_text(key_template, texts::read_key_template));
    return write_secret(target, text::trim(shipped), texts::create_key_file);
}

ErrorOr<void> seed_login_selector(const stdfs::path& template_folder, const stdfs::path& session_folder) {
    const stdfs::path target = agent_home_folder(session_folder) / "login.file";
    if (path_exists(target)) return {};
    std::string content = TRY(template_text(template_folder / "login.file", texts::read_login_template));
    // The stored key is looked up just for a blank selector, so a template that names a login wins
    // even when a key is stored. This relies on the key file having been seeded before: in the
    // other order a key from the template would be missed, and the blank selector written then
    // would be kept on later runs.
    if (text::is_blank(content) && TRY(load_openai_api_key(session_folder)).has_value())
        content = texts::api_key_login;
    return write_secret(target, content, texts::create_login_file);
}

ErrorOr<void> reset_chatgpt_state(const stdfs::path& template_folder, const stdfs::path& session_folder) {
    // The template's presence is all that counts here; its text is not read or copied.
    if (path_exists(template_folder / "chatgpt.file")) return {};
    const stdfs::path target = agent_home_folder(session_folder) / "chatgpt.file";
    auto written = fs::write_file_atomically(target, "", {.mode = 0600, .keep_existing_mode = false});
    if (!written) return make_error(Error(std::string(texts::create_chatgpt_file), std::move(written).error()));
    return {};
}

}  // namespace

ErrorOr<void> seed_login_files(const stdfs::path& template_folder, const stdfs::path& session_folder) {
    if (auto made = create_agent_home(session_folder); !made)
        return make_error(texts::failed(texts::create_home, agent_home_folder(session_folder), std::move(made).error()));
    TRY(seed_key_file(template_folder, session_folder));
    if (auto made = create_agent_home(session_folder); !made)
        return make_error(texts::failed(texts::create_home, agent_home_folder(session_folder), std::move(made).error()));
    TRY(seed_login_selector(template_folder, session_folder));
    TRY(reset_chatgpt_state(template_folder, session_folder));
    return {};
}

}  // namespace vantrel::tov
