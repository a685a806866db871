// What a test sees of WebSocket frames on the wire, below any WebSocket library: the close frame
// a client sends while it keeps its TCP connection open, and whether a server's bytes hold a close
// frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantrel::test_support {

// A client's close frame with status 1000: FIN and opcode 8, masked length 2, the mask key, then
// the status masked with it.
inline constexpr unsigned char kMaskedCloseFrame[] = {0x88, 0x82, 0x11, 0x22, 0x33, 0x44, 0x03 ^ 0x11, 0xE8 ^ 0x22};

// Whether a server's bytes (its frames are not masked) hold a close frame; frames before it are
// passed over.
inline bool holds_close_frame(std::string_view bytes) {
    std::size_t at = 0;
    while (at + 2 <= bytes.size()) {
        const auto opcode = static_cast<unsigned char>(bytes[at]) & 0x0F;
        std::uint64_t length = static_cast<unsigned char>(bytes[at + 1]) & 0x7F;
        std::size_t header = 2;
        if (length >= 126) {
            const std::size_t extra = length == 126 ? 2 : 8;
            if (at + 2 + extra > bytes.size()) return false;
            length = 0;
            for (std::size_t i = 0; i < extra; ++i) length = (length << 8) | static_cast<unsigned char>(bytes[at + 2 + i]);
            header += extra;
        }
        if (opcode == 0x8) return true;
        at += header + length;
    }
    return false;
}

}  // namespace vantrel::test_support
