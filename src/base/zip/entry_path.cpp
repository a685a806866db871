#include "base/zip/entry_path.h"

namespace vantrel::zip {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_drive(std::string_view part) {
    return part.size() >= 2 && part[1] == ':' &&
           ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

// The parts of `name` between the separators that `split_at` accepts.
template <class IsSeparator>
std::vector<std::string_view> split(std::string_view name, IsSeparator split_at) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || split_at(name[i])) {
            parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Whether every ".." among `parts` has a part of its own to take back.
bool stays_inside(const std::vector<std::string_view>& parts) {
    std::size_t depth = 0;
    for (const auto part : parts) {
        if (part.empty() || part == ".") continue;
        if (part != "..") {
            ++depth;
        } else if (depth == 0) {
            return false;
        } else {
            --depth;
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<std::string>> enclosed_path(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos || is_separator(name.front())) return std::nullopt;
    if (is_separator(name.back())) name.remove_suffix(1);
    const auto loose = split(name, is_separator);
    if (is_drive(loose.front()) || !stays_inside(loose)) return std::nullopt;
    if (loose.back() == "." || loose.back() == "..") return std::nullopt;

    std::vector<std::string> parts;
    for (const auto part : split(name, [](char c) { return c == '/'; })) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // "a\b/../.." stays inside where a backslash separates, but not here.
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else {
            parts.emplace_back(part);
        }
    }
    return parts;
}

}  // namespace vantrel::zip
