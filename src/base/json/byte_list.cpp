#include "base/json/byte_list.h"

#include <array>
#include <cstring>

namespace vantrel::json {

namespace {

// Each byte's digits followed by a comma, at most four characters, with their count.
struct ByteTexts {
    std::array<std::array<char, 4>, 256> text{};
    std::array<unsigned char, 256> size{};

    constexpr ByteTexts() {
        for (int b = 0; b < 256; ++b) {
            char digits[3];
            int n = 0;
            int v = b;
            do {
                digits[n++] = static_cast<char>('0' + v % 10);
                v /= 10;
            } while (v > 0);
            for (int i = 0; i < n; ++i) text[b][i] = digits[n - 1 - i];
            text[b][n] = ',';
            size[b] = static_cast<unsigned char>(n + 1);
        }
    }
};

constexpr ByteTexts byte_texts{};

void append(std::string& out, const unsigned char* bytes, std::size_t count) {
    const std::size_t start = out.size();
    // Every byte takes at most four characters; the brackets two more.
    out.resize(start + count * 4 + 2);
    char* p = out.data() + start;
    *p++ = '[';
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        std::memcpy(p, byte_texts.text[b].data(), 4);
        p += byte_texts.size[b];
    }
    // The last comma becomes the closing bracket; an empty list has none to replace.
    if (count > 0) --p;
    *p++ = ']';
    out.resize(static_cast<std::size_t>(p - out.data()));
}

}  // namespace

void append_byte_list(std::string& out, std::span<const std::byte> bytes) {
    append(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void append_byte_list(std::string& out, std::string_view bytes) {
    append(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace vantrel::json
