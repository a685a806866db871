/*
 * Puts the archive's name, and the entry's where there is one, in front of the text of what went
 * wrong.
 */
#include "base/zip/errors.h"

#include <fmt/format.h>

namespace vantrel::zip {

Error archive_error(std::string_view archive, std::string_view what) {
    return Error(fmt::format("{}: {}", archive, what));
}

Error entry_error(std::string_view archive, std::string_view entry, std::string_view what) {
    return Error(fmt::format("{}: entry \"{}\": {}", archive, entry, what));
}

}  // namespace vantrel::zip
