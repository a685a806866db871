/*
 * Writes forms byte by byte into their encoded text and reads such text back through the shared
 * percent decoder.
 */
#include "api/form_encoding.h"

#include "base/text/percent_encoding.h"

namespace tuiostrel {

std::string form_urlencode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, so that a byte above 0x7F shifts to an index from 8 to 15 and not to a
        // negative one.
        auto byte = static_cast<unsigned char>(c);
        bool keep = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                    byte == '*' || byte == '-' || byte == '.' || byte == '_';
        if (keep) {
            out.push_back(c);
        } else if (byte == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            // High half first: the UTF-8 bytes C3 A9 become %C3%A9.
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

std::string encode_form(const Form& form) {
    std::string out;
    for (const auto& [key, value] : form) {
        // Each pair adds at least "=", so only the first one finds `out` empty, even when its key
        // is "".
        if (!out.empty()) out.push_back('&');
        out += form_urlencode(key);
        out.push_back('=');
        out += form_urlencode(value);
    }
    return out;
}

std::string form_urldecode(std::string_view text) { return vantrel::text::percent_decode(text, true); }

}  // namespace tuiostrel
