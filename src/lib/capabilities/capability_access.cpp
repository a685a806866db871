/*
 * Decides whether a command may run for a calling page by searching tables built beforehand. A
 * matching denied entry ends the check at once; otherwise the whole list of allowed entries is
 * gone through, as each match may add a scope. A command with no allowed entry is refused.
 */
#include "lib/capabilities/capability_access.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/text/glob.h"

namespace vantrel::capabilities {

namespace {

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
    return std::ranges::any_of(patterns, [&](const std::string& pattern) { return text::glob_matches(pattern, label); });
}

// An entry without a URL pattern fits only local pages, and one with a pattern only remote pages.
// After that either label is enough, and an empty pattern list matches nothing.
bool entry_matches(const CapabilityEntry& entry, const shell::CommandCaller& caller) {
    const bool context = entry.remote ? !caller.local && entry.remote->matches(caller.url) : caller.local;
    if (!context) return false;
    return any_matches(entry.webviews, caller.webview_label) || any_matches(entry.windows, caller.window_label);
}

const std::vector<CapabilityEntry>* entries_of(const CommandTable& table, std::string_view command) {
    const auto found = table.find(command);
    return found == table.end() ? nullptr : &found->second;
}

}  // namespace

std::optional<shell::Admission> CapabilityAccess::admit(std::string_view command,
                                                        const shell::CommandCaller& caller) const {
    if (const auto* denied = entries_of(tables_.denied, command)) {
        if (std::ranges::any_of(*denied, [&](const CapabilityEntry& entry) { return entry_matches(entry, caller); }))
            return std::nullopt;
    }
    const auto* allowed = entries_of(tables_.allowed, command);
    if (allowed == nullptr) return std::nullopt;
    // Kept apart from the scopes because a match may carry none: that caller gets an empty
    // Admission, while a refused one gets no value.
    bool selected = false;
    shell::Admission admission;
    for (const CapabilityEntry& entry : *allowed) {
        if (!entry_matches(entry, caller)) continue;
        selected = true;
        // at() throws for an unknown key; build_capability_tables refuses such grants, so the keys
        // in its tables resolve.
        if (entry.scope) admission.scopes.push_back(tables_.scopes.at(*entry.scope));
    }
    if (!selected) return std::nullopt;
    return admission;
}

std::string command_refused_message(std::string_view command) {
    return fmt::format("Command {} not allowed by ACL", command);
}

}  // namespace vantrel::capabilities
