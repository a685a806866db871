#include "shell/script_json.h"

#include <cstdint>

namespace vantrel::shell {

namespace {

// Appends the value's text. "</script>" cannot end anything in an evaluated script, but a
// "<!--" or "</" never helps: "<" is escaped too, so the text is also safe inside an HTML
// script element. Objects are written in the value's own order: sorted for nlohmann::json,
// as built for nlohmann::ordered_json.
template <class Json>
void append_script_json(std::string& out, const Json& value) {
    const std::string text = value.dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
    out.reserve(out.size() + text.size());
    for (const char c : text) {
        if (c == '<') {
            out += "\\u003c";
        } else {
            out.push_back(c);
        }
    }
}

void append_escape(std::string& out, std::uint32_t unit) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u";
    out.push_back(hex[(unit >> 12) & 0xF]);
    out.push_back(hex[(unit >> 8) & 0xF]);
    out.push_back(hex[(unit >> 4) & 0xF]);
    out.push_back(hex[unit & 0xF]);
}

// The code point of the UTF-8 sequence at `i` (advanced past it), or U+FFFD for a byte that
// starts no valid sequence (advanced by one).
std::uint32_t next_code_point(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    std::uint32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, least = 0x10000;
    }
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return cp;
}

// JSON text as it is, but ASCII only and without "<": outside strings there is neither.
void append_script_safe(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // The plain run up to the next character that needs an escape, copied at once.
        std::size_t run = i;
        while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80 && text[run] != '<') ++run;
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size()) break;
        if (text[i] == '<') {
            out += "\\u003c";
            ++i;
            continue;
        }
        const std::uint32_t cp = next_code_point(text, i);
        if (cp > 0xFFFF) {
            const std::uint32_t v = cp - 0x10000;
            append_escape(out, 0xD800 + (v >> 10));
            append_escape(out, 0xDC00 + (v & 0x3FF));
        } else {
            append_escape(out, cp);
        }
    }
}

constexpr std::string_view dispatch_start = "window.__VANTREL__ && window.__VANTREL__.__dispatch({\"event\":";
constexpr std::string_view dispatch_payload = ",\"payload\":";
constexpr std::string_view dispatch_end = "});";

// The dispatch of `event` to the page's listeners; `append_payload` writes the payload's JSON.
template <class AppendPayload>
std::string dispatch_script(const std::string& event, AppendPayload append_payload) {
    std::string out(dispatch_start);
    append_script_json(out, nlohmann::json(event));
    out += dispatch_payload;
    append_payload(out);
    out += dispatch_end;
    return out;
}

}  // namespace

std::string script_json(const nlohmann::json& value) {
    std::string out;
    append_script_json(out, value);
    return out;
}

std::string reply_json(const ErrorOr<nlohmann::ordered_json>& answer) {
    std::string out = answer ? "{\"ok\":" : "{\"err\":";
    if (answer) {
        append_script_json(out, *answer);
    } else {
        append_script_json(out, nlohmann::json(answer.error().message));
    }
    out.push_back('}');
    return out;
}

std::string event_dispatch_script(const std::string& event, const nlohmann::json& payload) {
    return dispatch_script(event, [&payload](std::string& out) { append_script_json(out, payload); });
}

std::string event_dispatch_script_from_text(const std::string& event, std::string_view payload_json) {
    return dispatch_script(event, [payload_json](std::string& out) { append_script_safe(out, payload_json); });
}

}  // namespace vantrel::shell
