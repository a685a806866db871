// The name of the program's login item, taken from the executable's path.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vantrel::login_items {

// The login items of the two legacy editions, in the order they are deleted.
inline constexpr std::array<std::string_view, 2> kLegacyLoginItemNames = {"vantrel_environment_mananger",
                                                                          "mirandel_environment_mananger"};

// The text after the last "/" (the whole text when there is none), without a final ".app"
// when the path ends in ".app".
inline std::string login_item_name(std::string_view executable_path) {
    std::string_view name = executable_path;
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (executable_path.ends_with(".app") && name.ends_with(".app")) name.remove_suffix(4);
    return std::string(name);
}

}  // namespace vantrel::login_items
