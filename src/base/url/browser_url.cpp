/*
 * Reads a scheme, or the host and path segments of a file URL, from a cleaned copy of the input.
 * For a file URL the scheme, query and fragment are cut off first, then an optional host after two
 * slashes, and the rest is split into segments with dot segments applied along the way. A drive
 * letter is treated as path even where a host would stand, and it clears a host already read.
 */
#include "base/url/browser_url.h"

#include "base/text/url_input.h"
#include "base/text/utf8.h"
#include "base/url/url_parts.h"
#include "base/url/web_host.h"

namespace vantrel::url {

namespace {

bool is_slash(char c) { return c == '/' || c == '\\'; }

// The length of the scheme and its ":", or 0 when the text begins with none.
std::size_t scheme_end(std::string_view text) {
    const auto scheme = leading_scheme(text);
    return scheme ? scheme->size() + 1 : 0;
}

// The text up to the first of `stops` (or the end).
std::string_view until_any(std::string_view text, std::string_view stops) {
    return text.substr(0, text.find_first_of(stops));
}

bool is_drive_letter(std::string_view text) {
    return text.size() == 2 && is_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

// The segments of a "file:" URL's `path` (query and fragment already cut off).
void read_file_path(std::string_view path, FileUrl& url) {
    for (;;) {
        const auto slash = path.find_first_of("/\\");
        const bool slash_follows = slash != std::string_view::npos;
        std::string segment(path.substr(0, slash));
        if (is_double_dot_segment(segment)) {
            // A drive at the root is not popped: "C:/../x" gives "C:" and "x".
            const bool drive_only = url.segments.size() == 1 && url.segments[0].size() == 2 &&
                                    is_alpha(url.segments[0][0]) && url.segments[0][1] == ':';
            if (!url.segments.empty() && !drive_only) url.segments.pop_back();
            if (!slash_follows) url.segments.emplace_back();
        } else if (is_single_dot_segment(segment)) {
            if (!slash_follows) url.segments.emplace_back();
        } else {
            // Only the first segment can be a drive; "c|" is stored as "c:".
            if (url.segments.empty() && is_drive_letter(segment)) {
                segment[1] = ':';
                url.host.clear();
            }
            url.segments.push_back(std::move(segment));
        }
        if (!slash_follows) return;
        path.remove_prefix(slash + 1);
    }
}

}  // namespace

std::optional<std::string> url_scheme(std::string_view input) {
    const std::string url = text::cleaned_url_input(input);
    const std::size_t end = scheme_end(url);
    if (end == 0) return std::nullopt;
    return text::lower_ascii(std::string_view(url).substr(0, end - 1));
}

// The scheme is removed without being compared with "file", so the caller has to have made that
// choice.
ErrorOr<FileUrl> parse_file_url(std::string_view input) {
    const std::string cleaned = text::cleaned_url_input(input);
    std::string_view rest = until_any(std::string_view(cleaned).substr(scheme_end(cleaned)), "?#");
    FileUrl url;
    if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
        rest.remove_prefix(2);
        const std::string_view host = until_any(rest, "/\\");
        if (is_drive_letter(host)) {
            // `rest` still begins with the drive letter here, so it becomes the first segment.
            read_file_path(rest, url);
            return url;
        }
        if (!host.empty()) {
            url.host = TRY(parse_web_host(host));
            if (url.host == "localhost") url.host.clear();
        }
        rest.remove_prefix(host.size());
    }
    // Exactly one slash is dropped, as it only introduces the path; left in, it would yield an
    // empty first segment.
    if (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
    read_file_path(rest, url);
    return url;
}

}  // namespace vantrel::url
