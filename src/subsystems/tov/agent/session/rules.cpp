/*
 * Keeps a session's command rules in step with the rules template. The template is rendered with
 * the MCP folder's path text and compared with the stored file, which stays untouched while it
 * still begins with the rendered text. Otherwise the whole file is replaced, including lines
 * appended to it, so a changed template or a different MCP folder starts the rules afresh.
 */
#include "subsystems/tov/agent/session/rules.h"

#include <string>
#include <system_error>

#include "base/text/replace.h"
#include "subsystems/tov/agent/session/agent_home_folder.h"
#include "subsystems/tov/agent/session/agent_home_texts.h"
#include "subsystems/tov/agent/session/config_text_file.h"
#include "subsystems/tov/agent/session/rendered_config.h"
#include "base/fs/file_replace.h"

namespace vantrel::tov {

namespace {

namespace stdfs = std::filesystem;
namespace texts = agent_home_texts;

std::string unix_line_ends(std::string_view text) { return text::replace_every(std::string(text), "\r\n", "\n"); }

}  // namespace

// For the rendered text "a", a stored "a\nb" is current but "ab" is not, as its first line
// differs. The size is compared before the character after the prefix is read, which keeps that
// index in range. An empty rendered text accepts any stored file.
bool stored_rules_current(std::string_view stored, std::string_view rendered) {
    const std::string on_disk = unix_line_ends(stored);
    const std::string wanted = unix_line_ends(rendered);
    if (!on_disk.starts_with(wanted)) return false;
    // What follows must start a line of its own.
    return on_disk.size() == wanted.size() || wanted.empty() || wanted.back() == '\n' || on_disk[wanted.size()] == '\n';
}

ErrorOr<void> write_session_rules(const stdfs::path& rules_template, const stdfs::path& mcp_dir,
                                  const stdfs::path& session_folder) {
    if (!path_exists(rules_template)) return {};
    const stdfs::path folder = agent_home_folder(session_folder) / "rules";
    std::error_code failed;
    stdfs::create_directories(folder, failed);
    if (failed) return make_error(texts::failed(texts::create_rules_folder, folder, Error::from_errno(failed.value())));
    auto template_text = read_utf8_file(rules_template);
    if (!template_text)
        return make_error(texts::failed(texts::read_rules_template, rules_template, std::move(template_text).error()));
    const std::string rendered = text::replace_every(std::move(*template_text), "{path}", forward_slash_path_text(mcp_dir));

    const stdfs::path target = folder / "default.rules";
    // Only the error text depends on whether a file was there; both cases write the same rendered
    // text.
    std::string_view failure = texts::write_rules_file;
    if (path_exists(target)) {
        auto stored = read_utf8_file(target);
        if (!stored) return make_error(texts::failed(texts::read_rules_file, target, std::move(stored).error()));
        if (stored_rules_current(*stored, rendered)) return {};
        failure = texts::update_rules_file;
    }
    if (auto written = vantrel::fs::replace_file_contents(target, rendered); !written)
        return make_error(texts::failed(failure, target, std::move(written).error()));
    return {};
}

}  // namespace vantrel::tov
