/*
 * Looks a name up in the fixed list by exact comparison, and takes the content type from the
 * ending alone, so even a name outside the list gets the script type.
 */
#include "packages/application/protocol/sdk_modules.h"

#include <algorithm>

namespace vantrel::packages {

bool is_sdk_module_name(std::string_view name) { return std::ranges::find(sdk_module_names, name) != sdk_module_names.end(); }

std::string_view sdk_module_content_type(std::string_view name) {
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    if (name.ends_with(".ttf")) return "font/ttf";
    if (name.ends_with(".html")) return "text/html; charset=utf-8";
    return "text/javascript; charset=utf-8";
}

}  // namespace vantrel::packages
