/*
 * Follows the cause chain from the outermost error inwards and lists it below the error's own
 * message, which stands alone when there is no cause.
 */
#include "main/error_report.h"

#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace tuiostrel {

namespace {

// `text` after `first_prefix`; every further line after `indent`.
void append_indented(std::string& out, std::string_view text, std::string_view first_prefix, std::string_view indent) {
    out += first_prefix;
    for (char c : text) {
        out += c;
        if (c == '\n') out += indent;
    }
}

}  // namespace

std::string error_report(const vantrel::Error& error) {
    std::string out = error.message;
    // The pointers borrow from the error's chain; collecting them first tells whether the causes
    // need numbers.
    std::vector<const vantrel::Error*> causes;
    for (const vantrel::Error* cause = error.cause.get(); cause != nullptr; cause = cause->cause.get())
        causes.push_back(cause);
    if (causes.empty()) return out;
    out += "\n\nCaused by:";
    bool numbered = causes.size() > 1;
    for (std::size_t n = 0; n < causes.size(); ++n) {
        out += '\n';
        if (numbered) {
            // Number 0 prints as four spaces, "0: ", seven characters in all, matching the
            // seven-space indent of further lines.
            append_indented(out, causes[n]->message, fmt::format("{:>5}: ", n), "       ");
        } else {
            append_indented(out, causes[n]->message, "    ", "    ");
        }
    }
    return out;
}

}  // namespace tuiostrel
