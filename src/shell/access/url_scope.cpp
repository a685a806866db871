/*
 * Decides whether a URL is admitted by the glob patterns of a command's scopes. A matching deny in
 * one scope outweighs an allow in another, and with no scopes or no match the answer is no.
 */
#include "shell/access/url_scope.h"

#include "base/text/glob.h"

namespace vantrel::shell {

namespace {

bool any_entry_matches(const std::vector<nlohmann::json>& entries, std::string_view url) {
    for (const auto& entry : entries) {
        // Entries that are not objects, or lack a string "url", match nothing.
        if (!entry.is_object()) continue;
        const auto pattern = entry.find("url");
        if (pattern != entry.end() && pattern->is_string() &&
            text::glob_matches(pattern->get_ref<const std::string&>(), url)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool url_admitted(std::string_view url, const std::vector<CommandScope>& scopes) {
    bool allowed = false;
    for (const auto& scope : scopes) {
        if (any_entry_matches(scope.deny, url)) return false;
        // No early return on an allow: a later scope may still deny the URL.
        allowed = allowed || any_entry_matches(scope.allow, url);
    }
    return allowed;
}

}  // namespace vantrel::shell
