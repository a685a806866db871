/*
 * Turns multi-line inline env tables of the configuration file into sections, as TOML 1.0 does not
 * let an inline table span lines. expand_inline_env_tables is a pure text pass: it goes line by
 * line, either inside or outside a block, and remembers the last table header.
 * normalize_session_config reads the file, runs the pass and replaces the file only when the pass
 * gives a new text.
 */
#include "subsystems/tov/agent/session/config_cleanup.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "base/text/utf8.h"
#include "subsystems/tov/agent/session/config_file.h"
#include "subsystems/tov/agent/session/config_text_file.h"
#include "base/fs/file_replace.h"

namespace vantrel::tov {

namespace {

constexpr std::string_view kEnvOpening = "env = {";

// The views point into `text`, which must outlive them. A final line feed opens no further line:
// "a\n" gives one line, "a\n\n" gives "a" and an empty one.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

// Strips the brackets of both header forms, so "[a.b]" gives "a.b" and "[[a]]" gives "a".
std::string_view table_name(std::string_view header) {
    while (header.starts_with('[')) header.remove_prefix(1);
    while (header.ends_with(']')) header.remove_suffix(1);
    return header;
}

}  // namespace

std::optional<std::string> expand_inline_env_tables(std::string_view text) {
    const std::vector<std::string_view> lines = split_lines(text);
    // Without this check a file that has no block but ends in a line feed would come out different
    // from `text`, and so be rewritten for nothing.
    if (std::none_of(lines.begin(), lines.end(), [](std::string_view line) { return text::trim(line) == kEnvOpening; }))
        return std::nullopt;

    std::vector<std::string> kept;
    std::string table;
    bool in_block = false;
    std::vector<std::string> entries;
    for (const std::string_view line : lines) {
        const std::string_view trimmed = text::trim(line);
        if (!in_block) {
            if (trimmed.starts_with('[') && trimmed.ends_with(']')) {
                table = table_name(trimmed);
                kept.emplace_back(line);
            } else if (trimmed == kEnvOpening && !table.empty()) {
                // The opening line is not kept; whether a section header takes its place is known
                // only at the closing brace, once the entries are counted.
                in_block = true;
            } else {
                kept.emplace_back(line);
            }
            continue;
        }
        if (trimmed.empty()) continue;
        if (trimmed == "}") {
            if (!entries.empty()) {
                kept.push_back(fmt::format("[{}.env]", table));
                for (std::string& entry : entries) kept.push_back(std::move(entry));
            }
            entries.clear();
            in_block = false;
            continue;
        }
        std::string_view entry = line;
        while (entry.ends_with(',')) entry.remove_suffix(1);
        entry = text::trim(entry);
        if (!entry.empty()) entries.emplace_back(entry);
    }
    // An open block has taken in all the lines after it, so the whole rewrite is given up rather
    // than lose them.
    if (in_block) return std::nullopt;

    std::string joined;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += kept[i];
    }
    // Reached, for example, when the only opening line stands before any header and the text has
    // neither carriage returns nor a final line feed.
    if (joined == text) return std::nullopt;
    return joined;
}

ErrorOr<bool> normalize_session_config(const std::filesystem::path& session_folder) {
    const std::filesystem::path file = session_config_file(session_folder);
    if (!path_exists(file)) return false;
    auto text = read_utf8_file(file);
    if (!text) return make_error(Error(fmt::format("failed to read session config {}", path_display(file)), text.error()));
    const std::optional<std::string> rewritten = expand_inline_env_tables(*text);
    if (!rewritten) return false;
    if (auto written = vantrel::fs::replace_file_contents(file, *rewritten); !written)
        return make_error(
            Error(fmt::format("failed to normalize session config {}", path_display(file)), written.error()));
    return true;
}

}  // namespace vantrel::tov
