#include "sdk/fs/system_path.h"

#include "sdk/fs/fs_texts.h"

namespace vantrel::sdk::fs {

ErrorOr<const char*> system_path(const std::string& path) {
    if (path.find('\0') != std::string::npos) return make_error(std::string(texts::nul_in_path));
    return path.c_str();
}

std::string join_path(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (!joined.ends_with('/')) joined.push_back('/');
    joined += name;
    return joined;
}

}  // namespace vantrel::sdk::fs
