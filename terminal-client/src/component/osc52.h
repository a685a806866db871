// The terminal's own clipboard escape (OSC 52), for copying where no clipboard tool is at hand.
#pragma once

#include <string>
#include <string_view>

#include "base/text/base64.h"

namespace tuiostrel {

// ESC ] 52 ; c ; <the text in Base64> BEL
[[nodiscard]] inline std::string osc52_copy_sequence(std::string_view text) {
    return "\x1b]52;c;" + vantrel::text::base64_encode(text) + "\x07";
}

}  // namespace tuiostrel
