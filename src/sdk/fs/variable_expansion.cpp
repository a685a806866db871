/*
 * Two left-to-right passes that copy a text and put variable values in place of their references.
 * Within a pass an inserted value is not scanned again, but a "$" that the lenient pass brings in
 * is seen by a strict pass run on its result. An unusable variable vanishes in the lenient pass
 * and is an error in the strict one, unless a default is given.
 */
#include "sdk/fs/variable_expansion.h"

#include <cstdlib>
#include <optional>

#include <fmt/format.h>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/quoted_text.h"

namespace vantrel::sdk::fs {

namespace {

// A variable's raw value; nothing for an empty name, a name with a NUL, or an unset variable.
std::optional<std::string_view> raw_variable(std::string_view name) {
    // getenv takes a C string, so a name with a NUL would otherwise look up the shorter name
    // before it.
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    // The view points into the process environment, and changing the variable may invalidate it.
    // Callers copy the text and do not keep the view.
    return std::string_view(value);
}

bool is_ascii_name_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The length of the run of "_" and Unicode letters and numbers at text[at].
std::size_t unicode_name_length(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size()) {
        char32_t cp = 0;
        const std::size_t length = text::decode_utf8(text, end, cp);
        // An invalid byte ends the name just as a space does, and neither is counted. The length
        // is in bytes, not characters.
        if (length == 0 || (cp != U'_' && !text::is_alphanumeric(cp))) break;
        end += length;
    }
    return end - at;
}

// The strict pass's value of a variable, or its failure.
ErrorOr<std::string> strict_value(std::string_view name, std::optional<std::string_view> fallback) {
    const auto value = raw_variable(name);
    if (value && text::is_valid_utf8(*value)) return std::string(*value);
    // The default serves for an unset variable and for a value that is not UTF-8. A variable set
    // to an empty text is valid and wins: "${X:-a}" with an empty X gives "".
    if (fallback) return std::string(*fallback);
    const std::string reason =
        value ? texts::variable_not_unicode(quoted(*value)) : std::string(texts::variable_not_found);
    return make_error(texts::lookup_failed(name, reason));
}

}  // namespace

std::string expand_variables_leniently(std::string_view text) {
    const auto value_of = [](std::string_view name) {
        const auto value = raw_variable(name);
        return value && text::is_valid_utf8(*value) ? *value : std::string_view();
    };
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '$') {
            out.push_back(text[at++]);
            continue;
        }
        if (at + 1 < text.size() && text[at + 1] == '{') {
            const std::size_t close = text.find('}', at + 2);
            // Only the "$" is written and the scan goes on at the "{", so later references still
            // expand: "${a $B" with B set to x gives "${a x".
            if (close == std::string_view::npos) {
                out.push_back('$');
                ++at;
                continue;
            }
            out += value_of(text.substr(at + 2, close - at - 2));
            at = close + 1;
            continue;
        }
        // The name may be empty; then the "$" alone is dropped, and "a$-b" becomes "a-b".
        std::size_t end = at + 1;
        while (end < text.size() && is_ascii_name_byte(text[end])) ++end;
        out += value_of(text.substr(at + 1, end - at - 1));
        at = end;
    }
    return out;
}

ErrorOr<std::string> expand_variables_strictly(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t dollar = text.find('$', at);
        // With no "$" left, `dollar` is npos and substr cuts the count to what remains, so the
        // tail is copied before the loop ends.
        out += text.substr(at, dollar - at);
        if (dollar == std::string_view::npos) break;
        at = dollar + 1;
        if (at == text.size()) {
            out.push_back('$');
        } else if (text[at] == '$') {
            out.push_back('$');
            ++at;
        } else if (text[at] == '{') {
            const std::size_t close = text.find('}', at + 1);
            if (close == std::string_view::npos) {
                out += "${";
                ++at;
                continue;
            }
            std::string_view name = text.substr(at + 1, close - at - 1);
            std::optional<std::string_view> fallback;
            const std::size_t separator = name.find(":-");
            // The first ":-" separates, so "${A:-b:-c}" has the default "b:-c". At the very start
            // it is part of the name: "${:-x}" looks up ":-x".
            if (separator != std::string_view::npos && separator > 0) {
                fallback = name.substr(separator + 2);
                name = name.substr(0, separator);
            }
            out += TRY(strict_value(name, fallback));
            at = close + 1;
        } else if (const std::size_t length = unicode_name_length(text, at); length > 0) {
            out += TRY(strict_value(text.substr(at, length), std::nullopt));
            at += length;
        } else {
            // `at` already stands after the "$", so the next round copies the following character
            // as plain text.
            out.push_back('$');
        }
    }
    return out;
}

}  // namespace vantrel::sdk::fs
