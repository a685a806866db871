/*
 * Makes, reads and writes 16-byte identifiers. Parsing peels off braces or the "urn:uuid:" prefix,
 * keeps the number of characters removed as an offset for error positions, and brings the plain
 * and the hyphenated form alike down to 32 digits, which one helper packs into bytes. Writing runs
 * the other way, and the hash mixes the two halves of the same bytes.
 */
#include "base/text/uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "base/text/hex.h"

namespace vantrel {

namespace {

void fill_random(std::uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        // getrandom may deliver fewer bytes than asked for, so each round requests only what is
        // still missing.
        ssize_t r = ::getrandom(out + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            // The entropy source is assumed to work; fall back to the urandom device.
            FILE* f = std::fopen("/dev/urandom", "rb");
            if (f) {
                got += std::fread(out + got, 1, n - got, f);
                std::fclose(f);
            }
            return;
        }
        got += static_cast<std::size_t>(r);
    }
}

constexpr std::array<std::size_t, 5> kGroupLengths{8, 4, 4, 4, 12};

// Needs at least 32 characters in `digits`. The hyphenated path has already checked its digits, so
// an error arises here only for the plain form, where offset + i + 1 is the 1-based position in
// the caller's text.
ErrorOr<Uuid> parse_hex_digits(std::string_view digits, std::size_t offset) {
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < 32; ++i) {
        int v = text::hex_digit_value(digits[i]);
        if (v < 0)
            return make_error(fmt::format(
                "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], "
                "found `{}` at {}",
                digits[i], offset + i + 1));
        // The high digit comes first: "4f" gives 0x04 after one step and 0x4f after the next.
        bytes[i / 2] = static_cast<std::uint8_t>(bytes[i / 2] << 4 | v);
    }
    return Uuid(bytes);
}

}  // namespace

Uuid Uuid::new_v4() {
    std::array<std::uint8_t, 16> bytes{};
    fill_random(bytes.data(), bytes.size());
    // Byte 6 opens the third group, whose first digit thus becomes 4: 0xab turns into 0x4b.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    // The top two bits become 10, so the fourth group starts with 8, 9, a or b: 0xff turns into
    // 0xbf.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    return Uuid(bytes);
}

ErrorOr<Uuid> Uuid::parse(std::string_view text) {
    std::size_t offset = 0;
    std::string_view body = text;
    if (body.size() == 38 && body.front() == '{' && body.back() == '}') {
        body = body.substr(1, 36);
        offset = 1;
    } else if (body.starts_with("urn:uuid:")) {
        body.remove_prefix(9);
        offset = 9;
    }
    if (body.size() == 32) return parse_hex_digits(body, offset);
    // A wrong length with hyphens goes on to the loop, where the group checks give a more exact
    // error. It cannot pass there, since 8+4+4+4+12 digits and four hyphens make 36.
    if (body.size() != 36) {
        if (body.find('-') == std::string_view::npos)
            return make_error(
                fmt::format("invalid length: expected length 32 for simple format, found {}", body.size()));
    }
    // Hyphenated: five groups of 8-4-4-4-12 digits.
    std::string digits;
    digits.reserve(32);
    std::size_t group = 0, group_length = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '-') {
            // `group` counts from 0, so a fifth hyphen arrives with group 4 and is reported as 6
            // groups.
            if (group >= 4 || group_length != kGroupLengths[group])
                return make_error(group >= 4
                                      ? fmt::format("invalid group count: expected 5, found {}", group + 2)
                                      : fmt::format("invalid group length in group {}: expected {}, found {}",
                                                    group, kGroupLengths[group], group_length));
            ++group;
            group_length = 0;
            continue;
        }
        if (text::hex_digit_value(c) < 0)
            return make_error(fmt::format(
                "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], "
                "found `{}` at {}",
                c, offset + i + 1));
        digits.push_back(c);
        ++group_length;
    }
    if (group != 4) return make_error(fmt::format("invalid group count: expected 5, found {}", group + 1));
    if (group_length != kGroupLengths[4])
        return make_error(
            fmt::format("invalid group length in group 4: expected 12, found {}", group_length));
    return parse_hex_digits(digits, offset);
}

std::string Uuid::to_string() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kHex[bytes_[i] >> 4]);
        out.push_back(kHex[bytes_[i] & 0x0f]);
    }
    return out;
}

bool Uuid::is_nil() const {
    for (auto b : bytes_)
        if (b != 0) return false;
    return true;
}

std::size_t UuidHash::operator()(const Uuid& id) const noexcept {
    std::uint64_t a = 0, b = 0;
    // Copying with memcpy avoids reading the byte array through a wider type. Multiplying one half
    // keeps identifiers with swapped halves from always colliding, as a plain XOR would.
    std::memcpy(&a, id.bytes().data(), 8);
    std::memcpy(&b, id.bytes().data() + 8, 8);
    return static_cast<std::size_t>(a ^ (b * 0x9e3779b97f4a7c15ULL));
}

}  // namespace vantrel
