/*
 * Fills 16 bytes from the kernel's random source and spells them as hex text, or returns the
 * system's error.
 */
#include "shell/bridge/page_call_key.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstddef>

namespace vantrel::shell {

ErrorOr<std::string> draw_page_call_key() {
    std::array<unsigned char, 16> bytes{};
    std::size_t filled = 0;
    // getrandom may give fewer bytes than asked, so each round asks for the rest.
    while (filled < bytes.size()) {
        const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            // A signal interrupted the call before it gave any bytes; try again.
            if (errno == EINTR) continue;
            return make_error(Error::from_errno_with_context(errno, "could not draw the page-call key"));
        }
        filled += static_cast<std::size_t>(n);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string key;
    key.reserve(bytes.size() * 2);
    for (const unsigned char b : bytes) {
        // High half first: 0x3f becomes "3" then "f".
        key.push_back(digits[b >> 4]);
        key.push_back(digits[b & 0x0f]);
    }
    return key;
}

}  // namespace vantrel::shell
