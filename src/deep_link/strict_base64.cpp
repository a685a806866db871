/*
 * Decodes Base64 by shifting six bits per symbol into an accumulator and taking a byte out
 * whenever eight are ready.
 */
#include "deep_link/strict_base64.h"

#include <cstdint>

namespace vantrel::deep_link {

namespace {

int symbol_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<std::string> decode_strict_base64(std::string_view text) {
    // Empty text passes this test and decodes to an empty string.
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (text.ends_with("==")) {
        padding = 2;
    } else if (text.ends_with('=')) {
        padding = 1;
    }
    const std::string_view symbols = text.substr(0, text.size() - padding);
    std::string out;
    out.reserve(symbols.size() * 3 / 4);
    std::uint32_t bits = 0;
    int bit_count = 0;
    for (const char c : symbols) {
        const int value = symbol_value(c);
        if (value < 0) return std::nullopt;  // also a "=" that is not final padding
        // Bits already written out drift off the top of the unsigned word; no more than the low 12
        // are still needed.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        bit_count += 6;
        if (bit_count >= 8) {
            // With "QQ==" the symbols 16 and 16 make 1040 in 12 bits: 1040 >> 4 is 65, "A", and
            // the 4 bits left are zero. "QR==" leaves 1 and is refused below.
            bit_count -= 8;
            out.push_back(static_cast<char>((bits >> bit_count) & 0xFF));
        }
    }
    // What is left over of the last symbol must be zero bits.
    if ((bits & ((1U << bit_count) - 1U)) != 0) return std::nullopt;
    return out;
}

}  // namespace vantrel::deep_link
