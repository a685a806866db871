/*
 * Rewrites a page in two steps: one pass per attribute spelling prefixes root-relative values,
 * each pass working on the result of the one before, and then the theme snippet is inserted. The
 * insert position is an offset into the text, so it has to be computed after the passes, which
 * lengthen the page.
 */
#include "packages/application/protocol/view_theme.h"

#include <array>

#include "base/text/utf8.h"

namespace vantrel::packages {

namespace {

// Puts "/<id>" in front of each root-relative value that follows `prefix`.
std::string prefix_root_relative_values(std::string_view text, std::string_view prefix, std::string_view id) {
    std::string out;
    out.reserve(text.size());
    // End of the input already copied to `out`. The search resumes here and runs over the input,
    // so inserted text is never searched. With id "notes", src="/a.js" becomes src="/notes/a.js".
    std::size_t copied = 0;
    for (auto at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, copied)) {
        const std::size_t value = at + prefix.size();
        out.append(text.substr(copied, value - copied));
        copied = value;
        const std::string_view rest = text.substr(value);
        if (rest.starts_with('/') && !rest.starts_with("//") && !rest.starts_with("/sdk/")) {
            out.push_back('/');
            out.append(id);
        }
    }
    out.append(text.substr(copied));
    return out;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool starts_with_ignoring_case(std::string_view text, std::string_view lower_prefix) {
    if (text.size() < lower_prefix.size()) return false;
    for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
        if (lower(text[i]) != lower_prefix[i]) return false;
    }
    return true;
}

std::size_t find_ignoring_case(std::string_view text, std::string_view lower_needle, std::size_t from = 0) {
    // Written as a sum because text.size() - lower_needle.size() would wrap around when the text
    // is shorter than the needle.
    for (std::size_t at = from; at + lower_needle.size() <= text.size(); ++at) {
        if (starts_with_ignoring_case(text.substr(at), lower_needle)) return at;
    }
    return std::string_view::npos;
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Just past a doctype that opens the page (after a byte-order mark and white space), or 0.
std::size_t end_of_leading_doctype(std::string_view text) {
    std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (at < text.size() && is_ascii_space(text[at])) ++at;
    if (!starts_with_ignoring_case(text.substr(at), "<!doctype")) return 0;
    const auto close = text.find('>', at);
    // A doctype that is never closed counts as none.
    return close == std::string_view::npos ? 0 : close + 1;
}

// Just past the first "<head>" or "<head ...>" at or after `from`; npos when there is none.
std::size_t end_of_head_opening(std::string_view text, std::size_t from) {
    for (auto at = find_ignoring_case(text, "<head", from); at != std::string_view::npos;
         at = find_ignoring_case(text, "<head", at + 1)) {
        // 5 is the length of "<head". The character after it must end the tag name, so "<header>"
        // is passed over and the search goes on.
        const std::size_t after = at + 5;
        if (after < text.size() && (text[after] == '>' || is_ascii_space(text[after]))) {
            const auto close = text.find('>', after);
            return close == std::string_view::npos ? std::string_view::npos : close + 1;
        }
    }
    return std::string_view::npos;
}

std::size_t theme_position(std::string_view text) {
    // Before "</head>" the snippet follows the styles in the page's head, so its rules win over
    // theirs at equal specificity.
    if (const auto close = find_ignoring_case(text, "</head>"); close != std::string_view::npos) return close;
    const std::size_t after_doctype = end_of_leading_doctype(text);
    if (const auto head = end_of_head_opening(text, after_doctype); head != std::string_view::npos) return head;
    return after_doctype;
}

}  // namespace

std::string inject_view_theme(std::string_view body, std::string_view application_id) {
    if (!text::is_valid_utf8(body)) return std::string(body);
    constexpr std::array<std::string_view, 4> prefixes{"src=\"", "src='", "href=\"", "href='"};
    std::string page(body);
    for (const std::string_view prefix : prefixes) page = prefix_root_relative_values(page, prefix, application_id);
    page.insert(theme_position(page), view_theme_snippet);
    return page;
}

}  // namespace vantrel::packages
