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
std::string login_item_name(std::string_view executable_path);

}  // namespace vantrel::login_items
