/*
 * Resolves an entry's name by text alone, without asking the file system, into the parts to create
 * below a folder.
 */
#include "base/zip/entry_path.h"

namespace vantrel::zip {

std::optional<std::vector<std::string>> enclosed_path(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos || name.front() == '/') return std::nullopt;
    if (name.back() == '/') name.remove_suffix(1);

    std::vector<std::string> parts;
    std::string_view last;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/') continue;
        const std::string_view part = name.substr(start, i - start);
        start = i + 1;
        last = part;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else {
            parts.emplace_back(part);
        }
    }
    // Tested on the last part as written, because the loop has already resolved it: "a/b/.." would
    // otherwise come out as the folder "a".
    if (last == "." || last == "..") return std::nullopt;
    return parts;
}

}  // namespace vantrel::zip
