/*
 * Converts bytes to "%XX" escapes and back, and builds and splits form text on top of that. Both
 * encoders share one template and differ in the bytes they keep and in how they write a space.
 * Pairs are joined after encoding and split before decoding, so an escaped "&" or "=" inside a key
 * or value does not act as a separator.
 */
#include "base/text/percent_encoding.h"

#include "base/text/hex.h"

namespace vantrel::text {

namespace {

bool is_alphanumeric(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string form_field(std::string_view text) { return percent_decode(text, /*plus_as_space=*/true); }

// `kept` says which bytes stand as themselves; with `space_as_plus` a space is written "+".
template <typename Kept>
std::string percent_encode(std::string_view bytes, Kept kept, bool space_as_plus) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // The table index below needs the unsigned value: where char is signed, a byte above 0x7F
        // would shift to a negative index.
        const auto byte = static_cast<unsigned char>(c);
        if (kept(byte)) {
            out.push_back(c);
        } else if (space_as_plus && byte == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            // High half first: "/" is 0x2F, so it gives "2" and then "F".
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

}  // namespace

std::string percent_encode_component(std::string_view bytes) {
    return percent_encode(
        bytes, [](unsigned char c) { return is_alphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~'; },
        /*space_as_plus=*/false);
}

// A literal "+" is not among the kept bytes and becomes "%2B", so decoding can tell it from the
// "+" that stands for a space.
std::string form_urlencode(std::string_view bytes) {
    return percent_encode(
        bytes, [](unsigned char c) { return is_alphanumeric(c) || c == '*' || c == '-' || c == '.' || c == '_'; },
        /*space_as_plus=*/true);
}

std::string percent_decode(std::string_view text, bool plus_as_space) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only a "+" in the input becomes a space; one that comes out of "%2B" goes straight to
        // the output and stays a plus.
        if (plus_as_space && c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
                   hex_digit_value(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2])));
            // Steps over both digits, so a decoded "%" is not read as the start of another escape:
            // "%2541" gives "%41", not "A".
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void append_form_pair(std::string& form, std::string_view key, std::string_view value) {
    if (!form.empty()) form.push_back('&');
    form += form_urlencode(key);
    form.push_back('=');
    form += form_urlencode(value);
}

FormPairs decode_form_pairs(std::string_view form) {
    FormPairs pairs;
    std::size_t start = 0;
    while (start < form.size()) {
        const auto amp = form.find('&', start);
        const auto piece = form.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        // Moves on before the empty-piece test, because the `continue` would otherwise find the
        // same "&" forever.
        start = amp == std::string_view::npos ? form.size() : amp + 1;
        if (piece.empty()) continue;
        // Only the first "=" splits: "b=x%26y=z" gives the key "b" and the value "x&y=z".
        const auto eq = piece.find('=');
        if (eq == std::string_view::npos) {
            pairs.emplace_back(form_field(piece), std::string());
        } else {
            pairs.emplace_back(form_field(piece.substr(0, eq)), form_field(piece.substr(eq + 1)));
        }
    }
    return pairs;
}

}  // namespace vantrel::text
