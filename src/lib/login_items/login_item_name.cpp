/*
 * Works on the text alone, without touching the disk: "/opt/Tools.app" gives "Tools" and
 * "/usr/bin/vantrel" gives "vantrel".
 */
#include "lib/login_items/login_item_name.h"

namespace vantrel::login_items {

std::string login_item_name(std::string_view executable_path) {
    std::string_view name = executable_path;
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (executable_path.ends_with(".app") && name.ends_with(".app")) name.remove_suffix(4);
    return std::string(name);
}

}  // namespace vantrel::login_items
