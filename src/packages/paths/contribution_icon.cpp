/*
 * Checks the icon value of a contribution without loading or returning anything. A string is
 * either a built-in name, judged by its characters, or a package file; an object must give a file
 * for both light and dark. Files are checked by resolve_package_file, whose errors carry the field
 * name passed here.
 */
#include "packages/paths/contribution_icon.h"

#include <algorithm>
#include <string_view>

#include "packages/paths/package_file.h"
#include "packages/paths/path_texts.h"

namespace vantrel::packages {

namespace {

constexpr std::string_view builtin_prefix = "vantrel:";

bool is_builtin_name(std::string_view name) {
    // all_of holds for an empty range, so a bare "vantrel:" needs the separate empty check.
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// The member `key` when it is a string.
const std::string* string_member(const json::Value& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return nullptr;
    // Points into the JSON value, so it is valid only while that value lives unchanged.
    return found->get_ptr<const std::string*>();
}

}  // namespace

ErrorOr<void> parse_contribution_icon(const PackageFolder& package_dir, const json::Value& icon) {
    if (icon.is_string()) {
        const auto& text = icon.get_ref<const std::string&>();
        if (!std::string_view(text).starts_with(builtin_prefix)) return resolve_package_file(package_dir, "icon", text);
        if (!is_builtin_name(std::string_view(text).substr(builtin_prefix.size())))
            return make_error(texts::invalid_icon_name(text));
        // Only the form of the name has been checked, not whether such an icon exists.
        return {};
    }
    if (!icon.is_object()) return make_error(std::string(texts::icon_wrong_type));
    const std::string* light = string_member(icon, "light");
    if (!light) return make_error(std::string(texts::icon_missing_light));
    // Both members are looked up before any file is, so a missing "dark" is reported ahead of a
    // bad light path.
    const std::string* dark = string_member(icon, "dark");
    if (!dark) return make_error(std::string(texts::icon_missing_dark));
    TRY(resolve_package_file(package_dir, "light icon", *light));
    return resolve_package_file(package_dir, "dark icon", *dark);
}

}  // namespace vantrel::packages
