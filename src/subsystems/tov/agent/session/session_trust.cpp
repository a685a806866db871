/*
 * Marks the session folder as trusted in the session's configuration file by editing its text, so
 * the rest of the file keeps its layout and comments. The file is read, the section for the folder
 * is found by its header or appended, and the file is written back only when the text changed.
 */
#include "subsystems/tov/agent/session/session_trust.h"

#include <fmt/format.h>

#include "base/text/utf8.h"
#include "subsystems/tov/agent/session/config_file.h"
#include "subsystems/tov/agent/session/config_text_file.h"
#include "subsystems/tov/agent/session/toml_writer.h"
#include "base/fs/file_replace.h"

namespace vantrel::tov {

namespace {

constexpr std::string_view kTrustLine = "trust_level = \"trusted\"";

}  // namespace

// The path goes in as a TOML string so that its dots and slashes stay within one key.
std::string session_trust_header(const std::filesystem::path& session_folder) {
    return "[projects." + toml_basic_string(path_display(session_folder)) + "]";
}

std::optional<std::string> with_session_trust(std::string_view text, std::string_view header) {
    std::string out(text);
    if (const std::size_t start = text.find(header); start != std::string_view::npos) {
        // The section ends before the line feed that precedes the next "[". For a section "H\nx =
        // 1" followed by "\n[b]", the trust line goes in after "x = 1", and the kept line feed
        // leaves a blank line before "[b]".
        const std::size_t next_table = text.find("\n[", start + header.size());
        const std::size_t end = next_table == std::string_view::npos ? text.size() : next_table;
        std::string section(text.substr(start, end - start));
        if (section.find(kTrustLine) != std::string::npos) return std::nullopt;
        if (!section.ends_with('\n')) section += '\n';
        section += kTrustLine;
        section += '\n';
        out.replace(start, end - start, section);
        return out;
    }
    // Text that is not blank is closed with a line feed and set off by an empty line: "a = 1"
    // becomes "a = 1\n\n" before the header.
    if (!text::is_blank(text)) {
        if (!out.ends_with('\n')) out += '\n';
        out += '\n';
    }
    out += header;
    out += '\n';
    out += kTrustLine;
    out += '\n';
    return out;
}

ErrorOr<void> ensure_session_trust(const std::filesystem::path& session_folder) {
    const std::filesystem::path file = session_config_file(session_folder);
    // A missing file is treated as empty text, so it is created holding just this section.
    std::string text;
    if (path_exists(file)) {
        auto read = read_utf8_file(file);
        if (!read) return make_error(Error(fmt::format("failed to read Codex config {}", path_display(file)), read.error()));
        text = std::move(*read);
    }
    const std::optional<std::string> updated = with_session_trust(text, session_trust_header(session_folder));
    if (!updated) return {};
    if (auto written = vantrel::fs::replace_file_contents(file, *updated); !written)
        return make_error(Error(fmt::format("failed to write Codex config {}", path_display(file)), written.error()));
    return {};
}

}  // namespace vantrel::tov
