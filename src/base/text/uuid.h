// UUIDs: random version-4 identifiers for connections and requests, and the
// four accepted text forms (hyphenated, braced, urn:uuid:, 32 plain hex digits).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel {

class Uuid {
public:
    Uuid() = default;
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    // 16 bytes of the OS entropy source, version nibble 4, RFC 4122 variant.
    static Uuid new_v4();
    // Any of the four standard forms, hex digits in either case. The error text is the
    // reason alone (callers prefix it, e.g. "UUID parsing failed: ").
    static ErrorOr<Uuid> parse(std::string_view text);

    // Lower-case hyphenated form, 36 characters.
    [[nodiscard]] std::string to_string() const;
    [[nodiscard]] const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
    [[nodiscard]] bool is_nil() const;

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

struct UuidHash {
    std::size_t operator()(const Uuid& id) const noexcept;
};

}  // namespace vantrel
