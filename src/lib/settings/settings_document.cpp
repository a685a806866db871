/*
 * Renders the settings as JSON text through a fixed template and reads them back. A save creates
 * the folder first and then passes the finished text to an atomic write. A load goes from the
 * existence test through UTF-8 reading and parsing to the version check, and stops at the first
 * step that fails. Both directions share kDocumentVersion, so a file written here has the version
 * the reader accepts.
 */
#include "lib/settings/settings_document.h"

#include <system_error>

#include <fmt/format.h>

#include "base/fs/atomic_write.h"
#include "base/json/reader.h"
#include "base/text/utf8.h"
#include "lib/settings/settings_file_text.h"
#include "lib/settings/settings_messages.h"

namespace vantrel::settings {

namespace {

// Compared for equality on reading, so raising it turns every file already on disk into an
// unsupported_version failure unless the reader also learns the old number.
constexpr std::uint32_t kDocumentVersion = 1;

std::string bool_text(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string format_settings_document(const VantrelSettings& settings) {
    const std::string last_saved = settings.last_saved ? std::to_string(*settings.last_saved) : "null";
    // Doubled braces are fmt's escape for one literal brace. The values need no JSON escaping, as
    // they can only be true, false, null or digits.
    return fmt::format(
        "{{\n"
        "  \"version\": {},\n"
        "  \"settings\": {{\n"
        "    \"autostart\": {},\n"
        "    \"minimized\": {},\n"
        "    \"lastSaved\": {}\n"
        "  }}\n"
        "}}\n",
        kDocumentVersion, bool_text(settings.autostart), bool_text(settings.minimized), last_saved);
}

ErrorOr<VantrelSettings> read_settings_document(const std::filesystem::path& path) {
    if (!has_metadata(path)) return VantrelSettings{};
    auto text = read_utf8_file(path);
    if (!text) return make_error(messages::read_failed(path.string(), text.error().message));
    if (text::is_blank(*text)) return VantrelSettings{};
    auto document = json::read<SettingsDocument>(*text);
    if (!document) return make_error(messages::parse_failed(path.string(), document.error().message));
    // A file of another version must still parse as a SettingsDocument to get this far; otherwise
    // the caller sees parse_failed instead.
    if (document->version != kDocumentVersion)
        return make_error(messages::unsupported_version(document->version, path.string()));
    return document->settings;
}

ErrorOr<void> write_settings_document(const std::filesystem::path& path, const VantrelSettings& settings) {
    const auto parent = path.parent_path();
    if (parent.empty()) return make_error(std::string(messages::no_parent));
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    // The error code is tested rather than the returned bool, which is also false when the folder
    // already exists.
    if (ec) return make_error(messages::create_failed(parent.string(), Error::from_errno(ec.value()).message));
    auto written = fs::write_file_atomically(path, format_settings_document(settings), {.mode = 0644});
    if (!written) return make_error(messages::write_failed(path.string(), written.error().message));
    return {};
}

}  // namespace vantrel::settings
