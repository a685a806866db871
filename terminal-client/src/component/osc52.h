// The terminal's own clipboard escape (OSC 52), for copying where no clipboard tool is at hand.
#pragma once

#include <string>
#include <string_view>

namespace tuiostrel {

// ESC ] 52 ; c ; <the text in Base64> BEL
[[nodiscard]] std::string osc52_copy_sequence(std::string_view text);

}  // namespace tuiostrel
