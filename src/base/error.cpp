/*
 * Builds errors from errno values and renders an error with its causes as text, walking the linked
 * causes from the outermost inwards.
 */
#include "base/error.h"

#include <cstring>

#include <fmt/format.h>

namespace vantrel {

Error Error::from_errno(int err) {
    return Error(fmt::format("{} (os error {})", std::strerror(err), err));
}

Error Error::from_errno_with_context(int err, std::string context) {
    // With err 2 and context "open x", chain() gives "open x: No such file or directory (os error
    // 2)".
    return Error(std::move(context), from_errno(err));
}

std::string Error::chain() const {
    std::string out = message;
    for (auto c = cause; c; c = c->cause) {
        out += ": ";
        out += c->message;
    }
    return out;
}

std::string Error::debug() const {
    std::string out = fmt::format("\"{}\"", message);
    if (cause) {
        out += "\n\nCaused by:";
        for (auto c = cause; c; c = c->cause) out += fmt::format("\n    {}", c->message);
    }
    return out;
}

}  // namespace vantrel
