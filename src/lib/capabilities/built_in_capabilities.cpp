/*
 * Builds the program's fixed permission data: the capabilities and the command scopes that some of
 * their grants point to. Grants come from the default sets, from single named commands, or from
 * both, and are appended without looking for duplicates, so a command may stand more than once in
 * a capability.
 */
#include "lib/capabilities/capability.h"

#include "lib/capabilities/shell_commands.h"

namespace vantrel::capabilities {

namespace {

// These keys join a grant to its entry in built_in_command_scopes; a key used in a grant but
// absent there makes build_capability_tables fail.
constexpr std::uint64_t kMainWindowOpenScope = 1;
constexpr std::uint64_t kRemoteLinksOpenScope = 2;

void grant_default_set(std::vector<Grant>& grants) {
    for (const CommandArea& area : default_permission_areas())
        for (const std::string_view command : area.default_set) grants.push_back({std::string(command), std::nullopt});
}

// An area name that matches nothing adds no grants and reports nothing.
void grant_area_default(std::vector<Grant>& grants, std::string_view wanted) {
    for (const CommandArea& area : default_permission_areas())
        if (area.area == wanted)
            for (const std::string_view command : area.default_set) grants.push_back({std::string(command), std::nullopt});
}

void grant(std::vector<Grant>& grants, std::initializer_list<std::string_view> commands) {
    for (const std::string_view command : commands) grants.push_back({std::string(command), std::nullopt});
}

Capability application_frames() {
    // The star covers the part of the label that differs between frames. No window pattern is set,
    // so this capability can only be matched through the webview's label.
    Capability frames{.identifier = "application-frames", .webviews = {"frame-application-*"}};
    grant_area_default(frames.grants, kEventArea);
    grant(frames.grants, {kWindowClose, kWindowMinimize, kWindowToggleMaximize, kWindowStartDragging, kWindowIsFocused,
                          kWindowIsMaximized, kWindowIsResizable, kWindowTitle});
    return frames;
}

Capability main_window() {
    Capability main{.identifier = "main-window", .windows = {"main"}};
    grant_default_set(main.grants);
    grant(main.grants, {kWindowClose, kWindowMinimize, kWindowToggleMaximize, kWindowStartDragging});
    // Pushed directly because grant() adds only grants without a scope.
    main.grants.push_back({std::string(kOpenerOpenUrl), kMainWindowOpenScope});
    main.grants.push_back({std::string(kOpenerRevealItemInDir), std::nullopt});
    return main;
}

Capability splash_window() {
    Capability splash{.identifier = "splash-window", .windows = {"splash"}};
    grant_default_set(splash.grants);
    return splash;
}

// local stays true, so this grant also applies to the program's own pages in "main", which thus
// collect scope 2 along with scope 1 for kOpenerOpenUrl.
Capability main_window_remote_links() {
    Capability links{.identifier = "main-window-remote-links",
                     .windows = {"main"},
                     .remote_urls = {"https://*", "http://*"}};
    links.grants.push_back({std::string(kOpenerOpenUrl), kRemoteLinksOpenScope});
    return links;
}

shell::CommandScope link_scope() {
    shell::CommandScope scope;
    for (const char* pattern : {"https://*", "http://*", "mailto:*", "tel:*"})
        scope.allow.push_back(nlohmann::json{{"url", pattern}});
    return scope;
}

}  // namespace

std::vector<Capability> built_in_capabilities() {
    return {application_frames(), main_window(), splash_window(), main_window_remote_links()};
}

std::map<std::uint64_t, shell::CommandScope> built_in_command_scopes() {
    // Each key gets its own copy of the rules, so one can be changed without touching the other.
    return {{kMainWindowOpenScope, link_scope()}, {kRemoteLinksOpenScope, link_scope()}};
}

}  // namespace vantrel::capabilities
