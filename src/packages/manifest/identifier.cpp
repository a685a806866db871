/*
 * Scans an id once, byte by byte, and turns a refusal into an error that carries the kind and the
 * value.
 */
#include "packages/manifest/identifier.h"

#include "packages/manifest/manifest_texts.h"

namespace vantrel::packages {

namespace {

bool is_identifier(std::string_view value) {
    if (value.empty() || value.size() > 255) return false;
    // True until the current part has a character: ".a" and "a..b" fail at a dot, "a." at the
    // final return.
    bool part_empty = true;
    for (const char c : value) {
        if (c == '.') {
            if (part_empty) return false;
            part_empty = true;
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
            part_empty = false;
        } else {
            return false;
        }
    }
    return !part_empty;
}

}  // namespace

ErrorOr<void> validate_identifier(std::string_view kind, std::string_view value) {
    if (!is_identifier(value)) return make_error(texts::invalid_id(kind, value));
    return {};
}

}  // namespace vantrel::packages
