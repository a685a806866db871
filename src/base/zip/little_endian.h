// Little-endian fields of ZIP records, read from a byte view with bounds known to the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantrel::zip {

// Reads fields one after the other; reading past the end leaves `ok()` false and gives zeros.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}

    std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
    std::uint64_t u64() { return take(8); }
    std::string_view bytes(std::size_t n) {
        if (n > bytes_.size() - at_ || !ok_) {
            ok_ = false;
            return {};
        }
        const auto out = bytes_.substr(at_, n);
        at_ += n;
        return out;
    }
    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] std::size_t position() const { return at_; }

private:
    std::uint64_t take(std::size_t n) {
        const auto field = bytes(n);
        std::uint64_t value = 0;
        for (std::size_t i = field.size(); i > 0; --i)
            value = (value << 8) | static_cast<std::uint8_t>(field[i - 1]);
        return value;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace vantrel::zip
