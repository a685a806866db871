/*
 * Wraps the text in the escape; Base64 keeps its bytes from ending it early.
 */
#include "component/osc52.h"

#include "base/text/base64.h"

namespace tuiostrel {

std::string osc52_copy_sequence(std::string_view text) {
    return "\x1b]52;c;" + vantrel::text::base64_encode(text) + "\x07";
}

}  // namespace tuiostrel
