// The decoded field format word of an input field.
#pragma once

#include <cstdint>

namespace tuiostrel {

enum FieldFlagBits : std::uint8_t {
    PROTECTED = 0x01,
    AUTO_ENTER = 0x02,
    UPPER_CASE = 0x04,
};
struct FieldFlags {
    std::uint8_t bits = 0;
    [[nodiscard]] bool contains(std::uint8_t flag) const { return (bits & flag) == flag; }
    friend bool operator==(const FieldFlags&, const FieldFlags&) = default;
};

}  // namespace tuiostrel
