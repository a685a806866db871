/*
 * Encodes three bytes at a time into four symbols, and decodes by first checking the whole text
 * and then shifting its symbols through a bit accumulator. The decoding loop relies on those
 * checks: symbol_value's -1 must not reach it. The optional-returning decoder is the checked one
 * with its message dropped.
 */
#include "base/text/base64.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

namespace vantrel::text {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int symbol_value(char c) {
    const auto at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

// The size is rounded up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
std::string base64_encode(std::string_view bytes) {
    // Written in place into text of its final size: bodies of many megabytes pass through here.
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    char* at = out.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to unsigned bytes keep a negative char from spreading its sign bits over the
        // other two bytes.
        const std::uint32_t v = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                                (static_cast<std::uint8_t>(bytes[i + 1]) << 8) | static_cast<std::uint8_t>(bytes[i + 2]);
        *at++ = kAlphabet[(v >> 18) & 63];
        *at++ = kAlphabet[(v >> 12) & 63];
        *at++ = kAlphabet[(v >> 6) & 63];
        *at++ = kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One leftover byte needs two symbols, two need three, with the unused low bits left zero
        // as the decoder demands: "M" (0x4D) becomes "TQ==".
        std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        *at++ = kAlphabet[(v >> 18) & 63];
        *at++ = kAlphabet[(v >> 12) & 63];
        if (rest == 2) *at = kAlphabet[(v >> 6) & 63];  // the rest stays "=" padding
    }
    return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
    auto decoded = base64_decode_checked(text);
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
}

ErrorOr<std::string> base64_decode_checked(std::string_view text) {
    // Without any "=", this is the text's length, so the padding counts as zero characters long.
    const std::size_t padding_at = std::min(text.find('='), text.size());
    if (const auto other = text.find_first_not_of('=', padding_at); other != std::string_view::npos)
        return make_error(fmt::format("Invalid symbol {}, offset {}.", static_cast<int>('='), padding_at));
    const std::string_view symbols = text.substr(0, padding_at);
    for (std::size_t i = 0; i < symbols.size(); ++i)
        if (symbol_value(symbols[i]) < 0)
            return make_error(fmt::format("Invalid symbol {}, offset {}.", static_cast<unsigned char>(symbols[i]), i));
    // A single symbol past a full group holds six bits, too few for a byte, so no padding could
    // complete it.
    if (symbols.size() % 4 == 1) return make_error(fmt::format("Invalid input length: {}", symbols.size()));
    // The limit of two catches "====", whose total length of 4 passes the first test.
    if ((symbols.size() + (text.size() - padding_at)) % 4 != 0 || text.size() - padding_at > 2)
        return make_error("Invalid padding");
    std::string out;
    out.reserve(symbols.size() * 3 / 4);
    std::uint32_t bits = 0;
    int bit_count = 0;
    for (const char c : symbols) {
        // Bits already written out stay above bit_count and drop off the top of the word. At most
        // 4 bits are pending before a later symbol completes a byte, or 6 after a group's first
        // symbol, so nothing still needed is lost. "TR==" leaves the bits 0001 and is refused
        // below.
        bits = (bits << 6) | static_cast<std::uint32_t>(symbol_value(c));
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            out.push_back(static_cast<char>((bits >> bit_count) & 0xFF));
        }
    }
    // What is left over of the last symbol must be zero bits.
    if ((bits & ((1U << bit_count) - 1U)) != 0)
        return make_error(fmt::format("Invalid last symbol {}, offset {}.", static_cast<unsigned char>(symbols.back()),
                                      symbols.size() - 1));
    return out;
}

}  // namespace vantrel::text
