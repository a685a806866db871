/*
 * Walks the bytes one sequence at a time without decoding code points: the lead byte fixes the
 * length and, for some leads, narrows the range of the second byte.
 */
#include "base/json/utf8_check.h"

namespace vantrel::json::detail {

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    // The bound is tested first, so a sequence cut off by the end of the input fails without
    // reading past it.
    auto continuation = [&](std::size_t k, unsigned char low = 0x80, unsigned char high = 0xbf) {
        return k < n && at(k) >= low && at(k) <= high;
    };
    while (i < n) {
        const unsigned char b = at(i);
        if (b < 0x80) {
            ++i;
        } else if (b >= 0xc2 && b <= 0xdf) {
            if (!continuation(i + 1)) return false;
            i += 2;
        } else if (b >= 0xe0 && b <= 0xef) {
            // For example, e0 9f bf would spell U+07FF in three bytes where two are enough.
            const unsigned char low = b == 0xe0 ? 0xa0 : 0x80;   // no overlong forms
            const unsigned char high = b == 0xed ? 0x9f : 0xbf;  // no surrogates
            if (!continuation(i + 1, low, high) || !continuation(i + 2)) return false;
            i += 3;
        } else if (b >= 0xf0 && b <= 0xf4) {
            const unsigned char low = b == 0xf0 ? 0x90 : 0x80;
            const unsigned char high = b == 0xf4 ? 0x8f : 0xbf;  // nothing above U+10FFFF
            if (!continuation(i + 1, low, high) || !continuation(i + 2) || !continuation(i + 3)) return false;
            i += 4;
        } else {
            // Stray continuation bytes, c0 and c1 (overlong by nature) and f5 upwards end here.
            return false;
        }
    }
    return true;
}

}  // namespace vantrel::json::detail
