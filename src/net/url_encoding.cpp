/*
 * Encodes byte by byte into a new string, so a multi-byte UTF-8 character becomes several escapes.
 */
#include "net/url_encoding.h"

namespace vantrel::net {

std::string percent_encode_component(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // Unsigned keeps c >> 4 within 0 to 15: 0xE9 picks kHex[14] and kHex[9], giving "%E9".
    for (unsigned char c : value) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0f]);
        }
    }
    return out;
}

}  // namespace vantrel::net
