#include "lib/capabilities/open_url_scope.h"

#include <algorithm>

#include <fmt/format.h>

#include "lib/capabilities/label_glob.h"

namespace vantrel::capabilities {

namespace {

bool object_matches(const nlohmann::json& object, std::string_view url) {
    if (!object.is_object()) return false;
    const auto pattern = object.find("url");
    return pattern != object.end() && pattern->is_string() && glob_matches(pattern->get_ref<const std::string&>(), url);
}

bool any_object_matches(const std::vector<nlohmann::json>& objects, std::string_view url) {
    return std::ranges::any_of(objects, [&](const nlohmann::json& object) { return object_matches(object, url); });
}

}  // namespace

ErrorOr<void> check_open_url(std::string_view url, std::span<const shell::CommandScope> scopes) {
    const bool allowed =
        std::ranges::any_of(scopes, [&](const shell::CommandScope& s) { return any_object_matches(s.allow, url); });
    const bool denied =
        std::ranges::any_of(scopes, [&](const shell::CommandScope& s) { return any_object_matches(s.deny, url); });
    if (!allowed || denied) return make_error(fmt::format("Not allowed to open url {}", url));
    return {};
}

}  // namespace vantrel::capabilities
