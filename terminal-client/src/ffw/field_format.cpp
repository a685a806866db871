/*
 * Reads a hexadecimal word as a 32-bit pattern and maps a few of its bits to field flags. Text
 * that does not parse ends as an empty flag set, so callers need no error path.
 */
#include "ffw/field_format.h"

#include <cstdint>
#include <optional>

#include "base/text/hex.h"

namespace tuiostrel {

namespace {

// A signed 32-bit number in base 16, as its two's complement bits.
std::optional<std::uint32_t> parse_hex_i32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t magnitude = 0;
    for (char c : text) {
        const int digit = vantrel::text::hex_digit_value(c);
        if (digit < 0) return std::nullopt;
        magnitude = magnitude * 16 + digit;
        if (magnitude > 0x80000000LL) return std::nullopt;  // beyond every 32-bit value; stop early
    }
    // The digit loop lets 0x80000000 through because "-80000000" fits in 32 bits; the same digits
    // without a minus are turned away by the next check.
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > 0x7FFFFFFFLL || value < -0x80000000LL) return std::nullopt;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

}  // namespace

FieldFlags decode_field_format(std::string_view word) {
    if (word.starts_with("0x")) word.remove_prefix(2);
    const auto value = parse_hex_i32(word);
    if (!value) return {};
    const std::uint32_t w = *value;
    FieldFlags flags;
    // Bits 0x0700 are compared as one group: 0x0600 protects the field, while 0x0700 or 0x0200
    // alone does not.
    if ((w & 0x2000) != 0 || (w & 0x0700) == 0x0600) flags.bits |= PROTECTED;
    if ((w & 0x0080) != 0) flags.bits |= AUTO_ENTER;
    if ((w & 0x0020) != 0) flags.bits |= UPPER_CASE;
    return flags;
}

}  // namespace tuiostrel
