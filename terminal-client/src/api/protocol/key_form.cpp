/*
 * Builds the form that a key press posts. The key's name and the cursor position go in for every
 * key; the fields go in before them, but not for Esc, Page Up and Page Down. A field counts as
 * changed when its text differs, ignoring case, from the text that the reply held in the App gives
 * for the same id. The App is only read, and the caller supplies the function that names ordinary
 * keys.
 */
#include "api/protocol/key_form.h"

#include <locale.h>
#include <wctype.h>

#include <string_view>

#include "api/protocol/protocol_texts.h"

namespace tuiostrel {

namespace {

namespace text = protocol_text;

// Posted under a name of their own and without the fields.
bool is_attention_or_roll(const AppKeyCode& code) {
    return code.kind == AppKeyCodeKind::Esc || code.kind == AppKeyCodeKind::PageUp ||
           code.kind == AppKeyCodeKind::PageDown;
}

// Simple Unicode lower case, character by character (the C.UTF-8 locale's table; ASCII only
// if that locale is missing). Invalid UTF-8 bytes are compared as they are.
std::string lower_case(std::string_view utf8) {
    // Created on the first call and kept for later ones; a null locale leaves characters beyond
    // ASCII unchanged.
    static const locale_t kUtf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        // 0 marks a byte that cannot start a sequence, such as a stray continuation byte.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        bool valid = length != 0 && i + length <= utf8.size();
        char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (std::size_t k = 1; valid && k < length; ++k) {
            auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            // Only one byte is consumed, so decoding picks up again right after it.
            out.push_back(utf8[i++]);
            continue;
        }
        if (length == 1) {
            out.push_back(static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead + 32 : lead));
        } else {
            char32_t lower = kUtf8 ? static_cast<char32_t>(::towlower_l(static_cast<wint_t>(cp), kUtf8)) : cp;
            // The lower-case form is encoded afresh because its length may differ: the Kelvin sign
            // U+212A takes three bytes, its lower case k one.
            if (lower < 0x80) {
                out.push_back(static_cast<char>(lower));
            } else if (lower < 0x800) {
                out.push_back(static_cast<char>(0xC0 | (lower >> 6)));
                out.push_back(static_cast<char>(0x80 | (lower & 0x3F)));
            } else if (lower < 0x10000) {
                out.push_back(static_cast<char>(0xE0 | (lower >> 12)));
                out.push_back(static_cast<char>(0x80 | ((lower >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (lower & 0x3F)));
            } else {
                out.push_back(static_cast<char>(0xF0 | (lower >> 18)));
                out.push_back(static_cast<char>(0x80 | ((lower >> 12) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | ((lower >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (lower & 0x3F)));
            }
        }
        i += length;
    }
    return out;
}

// Bytes of multi-byte characters lie outside a-z, so they pass through untouched.
std::string upper_ascii(std::string text) {
    for (auto& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

}  // namespace

std::string posted_key_name(const AppKeyEvent& key, const KeyNamer& display_name) {
    switch (key.code.kind) {
        case AppKeyCodeKind::Esc: return "ATTN";
        // Roll names tell which way the text moves, so paging up rolls down.
        case AppKeyCodeKind::PageUp: return "ROLLDOWN";
        case AppKeyCodeKind::PageDown: return "ROLLUP";
        case AppKeyCodeKind::F:
            // Shift adds 12: Shift+F1 is F13 and Shift+F12 is F24. Higher numbers go on to the
            // display name.
            if (key.modifiers.contains(SHIFT) && key.code.number >= 1 && key.code.number <= 12)
                return "F" + std::to_string(key.code.number + 12);
            break;
        default: break;
    }
    return upper_ascii(display_name(key.code));
}

void add_changed_fields(const App& app, Form& form) {
    const nlohmann::json* input = nullptr;
    if (app.reply.is_object()) {
        auto found = app.reply.find("input");
        if (found != app.reply.end() && found->is_array()) input = &*found;
    }
    // Without an input array there is nothing to compare with, so no field is posted.
    if (input == nullptr) return;
    for (const auto& field : app.fields) {
        for (const auto& element : *input) {
            if (!element.is_object()) continue;
            auto id = element.find("id");
            if (id == element.end() || !id->is_string() || id->get_ref<const std::string&>() != field.id) continue;
            std::string server_text;
            // No dta means an empty server text, so any text in the field counts as a change.
            if (auto dta = element.find("dta"); dta != element.end()) {
                if (!dta->is_string()) break;  // unusable element: the field is not posted
                server_text = dta->get<std::string>();
            }
            // Case alone is no change: "abc" against "ABC" posts nothing. A changed field goes out
            // with its own case.
            if (lower_case(server_text) != lower_case(field.text))
                form[std::string(text::kFieldPrefix) + field.id] = field.text;
            break;  // only the first element with this id counts
        }
    }
}

Form build_key_form(const App& app, const AppKeyEvent& key, const KeyNamer& display_name) {
    Form form;
    if (!is_attention_or_roll(key.code)) add_changed_fields(app, form);
    // Set after the fields, so these entries would win over a field posted under the same name.
    form[std::string(text::kKey)] = posted_key_name(key, display_name);
    form[std::string(text::kCursorColumn)] = std::to_string(app.cursor.x);
    form[std::string(text::kCursorRow)] = std::to_string(app.cursor.y);
    return form;
}

}  // namespace tuiostrel
