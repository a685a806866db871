/*
 * Builds the permission manifests from constant command lists and expands permission references
 * into flat lists of command keys. make_manifests() joins each area's full list with its default
 * set and runs once, on the first call of shell_permission_manifests(). resolve_permissions() then
 * takes the references in order, and resolve_into() follows default sets recursively until it
 * reaches single permissions. The two halves meet in the identifiers: a default set stores
 * "allow-..." names that must exist among the permissions of its manifest.
 */
#include "lib/capabilities/permission_manifests.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "lib/capabilities/shell_commands.h"

namespace vantrel::capabilities {
namespace {

// Every command of each area, in the shell's order. The default sets are those of
// shell_commands.cpp (the core areas) and below (the two plugins).
constexpr std::string_view kPath[] = {"resolve_directory", "resolve", "normalize", "join",
                                      "dirname",           "extname", "basename",  "is_absolute"};

// The names here have no area prefix, because area_manifest() adds it: "listen" becomes the key
// "event|listen".
constexpr std::string_view kEvent[] = {"listen", "unlisten", "emit", "emit_to"};

// The full list, from which two permissions per command are made. A command added here can be
// referenced by name but stays out of "core:window:default" until shell_commands.cpp lists it too.
constexpr std::string_view kWindow[] = {
    "create",
    // reading
    "get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
    "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
    "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title", "current_monitor",
    "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position", "theme",
    "is_always_on_top", "activity_name", "scene_identifier",
    // changing
    "center", "request_user_attention", "set_enabled", "set_resizable", "set_maximizable", "set_minimizable",
    "set_closable", "set_title", "maximize", "unmaximize", "minimize", "unminimize", "show", "hide", "close",
    "destroy", "set_decorations", "set_shadow", "set_effects", "set_always_on_top", "set_always_on_bottom",
    "set_visible_on_all_workspaces", "set_content_protected", "set_size", "set_min_size",
    "set_size_constraints", "set_max_size", "set_position", "set_fullscreen", "set_simple_fullscreen",
    "set_focus", "set_focusable", "set_skip_taskbar", "set_cursor_grab", "set_cursor_visible",
    "set_cursor_icon", "set_cursor_position", "set_ignore_cursor_events", "start_dragging",
    "start_resize_dragging", "set_progress_bar", "set_badge_count", "set_overlay_icon", "set_badge_label",
    "set_icon", "set_title_bar_style", "set_theme", "toggle_maximize", "set_background_color",
    // the shell's own
    "internal_toggle_maximize"};

constexpr std::string_view kWebview[] = {
    "create_webview", "create_webview_window", "get_all_webviews", "webview_position", "webview_size",
    "webview_close", "set_webview_size", "set_webview_position", "set_webview_focus", "set_webview_auto_resize",
    "set_webview_zoom", "webview_hide", "webview_show", "print", "reparent", "clear_all_browsing_data",
    "set_webview_background_color", "internal_toggle_devtools"};

constexpr std::string_view kApp[] = {
    "version",           "name",          "shell_version",       "identifier",          "app_show",
    "app_hide",          "fetch_data_store_identifiers", "remove_data_store", "default_window_icon",
    "set_app_theme",     "set_dock_visibility", "bundle_type",   "register_listener",   "remove_listener",
    "supports_multiple_windows"};

constexpr std::string_view kImage[] = {"new", "from_bytes", "from_path", "rgba", "size"};

// Shares its name with a window command; the area in the key keeps "resources|close" and
// "window|close" apart.
constexpr std::string_view kResources[] = {"close"};

constexpr std::string_view kMenu[] = {
    "new",  "append",   "prepend",    "insert",         "remove",          "remove_at",
    "items", "get",     "popup",      "create_default", "set_as_app_menu", "set_as_window_menu",
    "text", "set_text", "is_enabled", "set_enabled",    "set_accelerator", "set_as_windows_menu_for_nsapp",
    "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"};

constexpr std::string_view kTray[] = {
    "new",          "get_by_id",         "remove_by_id",         "set_icon",
    "set_menu",     "set_tooltip",       "set_title",            "set_visible",
    "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template", "set_show_menu_on_left_click"};

constexpr std::string_view kCli[] = {"cli_matches"};
constexpr std::string_view kCliDefault[] = {"cli_matches"};

constexpr std::string_view kShell[] = {"execute", "kill", "open", "spawn", "stdin_write"};
// The other four commands of this plugin must be referenced by name, as in "shell:allow-execute".
constexpr std::string_view kShellDefault[] = {"open"};

// Ties a manifest to its commands. The two names differ for the core areas, since references say
// "core:window" while command keys say "window".
struct AreaCommands {
    std::string_view manifest;  // "core:window"
    std::string_view area;      // "window", as command keys name it
    std::span<const std::string_view> commands;
};

// The order here becomes the order of the core's default set and of the manifests. Each area name
// must equal one in default_permission_areas(); a name without a counterpart there would get an
// empty default set, with no error.
constexpr std::array<AreaCommands, 9> kCoreAreas = {{
    {"core:path", "path", kPath},
    {"core:event", "event", kEvent},
    {"core:window", "window", kWindow},
    {"core:webview", "webview", kWebview},
    {"core:app", "app", kApp},
    {"core:image", "image", kImage},
    {"core:resources", "resources", kResources},
    {"core:menu", "menu", kMenu},
    {"core:tray", "tray", kTray},
}};

// "set_title" -> "set-title"
std::string slug(std::string_view command) {
    // Applies to identifiers and not to keys: "set_title" is permitted by "allow-set-title", but
    // the key stays "window|set_title".
    std::string out(command);
    std::ranges::replace(out, '_', '-');
    return out;
}

// Makes an allow and a deny permission for each command, so the four event commands give eight.
// Default commands are not checked against the area's list: one that is missing there yields an
// identifier that fails later, when the default set is resolved.
PermissionManifest area_manifest(const AreaCommands& area, std::span<const std::string_view> default_commands) {
    PermissionManifest manifest{std::string(area.manifest), {}, {}};
    for (const std::string_view command : area.commands) {
        const std::string key = fmt::format("{}|{}", area.area, command);
        manifest.permissions.push_back({"allow-" + slug(command), {key}, {}});
        manifest.permissions.push_back({"deny-" + slug(command), {}, {key}});
    }
    for (const std::string_view command : default_commands) manifest.default_set.push_back("allow-" + slug(command));
    return manifest;
}

std::vector<PermissionManifest> make_manifests() {
    std::vector<PermissionManifest> manifests;
    // The core gets no permissions of its own, so "core:default" resolves while "core:allow-title"
    // is reported as not defined.
    PermissionManifest core{"core", {}, {}};
    const auto defaults = default_permission_areas();
    for (const AreaCommands& area : kCoreAreas) {
        core.default_set.push_back(std::string(area.manifest) + ":default");
        // The default set's keys ("window|title") without their area.
        std::vector<std::string_view> default_commands;
        for (const CommandArea& named : defaults) {
            if (named.area != area.area) continue;
            // The views point into string constants and outlive this loop. For a key without "|",
            // find() gives npos, and adding 1 wraps to 0, so the whole key is kept.
            for (const std::string_view key : named.default_set) default_commands.push_back(key.substr(key.find('|') + 1));
        }
        manifests.push_back(area_manifest(area, default_commands));
    }
    // Goes in after the loop, which fills the core's default set, and at the front, so that the
    // core comes first.
    manifests.insert(manifests.begin(), std::move(core));
    manifests.push_back(area_manifest({"cli", "cli", kCli}, kCliDefault));
    manifests.push_back(area_manifest({"shell", "shell", kShell}, kShellDefault));
    return manifests;
}

// The result points into the caller's span and is valid as long as its elements are; null means
// that no manifest has this name.
const PermissionManifest* find_manifest(std::span<const PermissionManifest> manifests, std::string_view name) {
    const auto found = std::ranges::find(manifests, name, &PermissionManifest::name);
    return found == manifests.end() ? nullptr : &*found;
}

// Appends the commands of one reference to `out`. For "core:default" the path is
// "core:window:default" at depth 1, then "core:window:allow-title" at depth 2, which adds
// "window|title".
ErrorOr<void> resolve_into(std::string_view reference, std::span<const PermissionManifest> manifests,
                           ResolvedPermissions& out, int depth) {
    // Ends default sets that lead back to themselves, which would otherwise recurse without end;
    // depths 0 to 8 are accepted.
    if (depth > 8) return make_error(fmt::format("the permission {} refers to itself", reference));
    // The last colon separates the identifier, because manifest names can contain one:
    // "core:window:default" splits into "core:window" and "default".
    const auto colon = reference.rfind(':');
    if (colon == std::string_view::npos) return make_error(fmt::format("the permission {} names no area", reference));
    const std::string_view name = reference.substr(0, colon);
    const std::string_view identifier = reference.substr(colon + 1);
    const PermissionManifest* manifest = find_manifest(manifests, name);
    if (!manifest) return make_error(fmt::format("the permission {} names an unknown area", reference));
    // Handled before the permissions are searched, so a permission with the identifier "default"
    // could not be reached.
    if (identifier == "default") {
        for (const std::string& member : manifest->default_set) {
            // A member without a colon belongs to this manifest and gets its name in front:
            // "allow-title" in "core:window" becomes "core:window:allow-title". A member with a
            // colon is already a full reference.
            const std::string member_reference =
                member.find(':') == std::string::npos ? fmt::format("{}:{}", name, member) : member;
            TRY(resolve_into(member_reference, manifests, out, depth + 1));
        }
        return {};
    }
    const auto found = std::ranges::find(manifest->permissions, identifier, &PermissionDefinition::identifier);
    if (found == manifest->permissions.end())
        return make_error(fmt::format("the permission {} is not defined", reference));
    // Both lists are passed on as they are; a key that is allowed and denied appears in both, and
    // nothing here decides between them.
    out.allow.insert(out.allow.end(), found->allow.begin(), found->allow.end());
    out.deny.insert(out.deny.end(), found->deny.begin(), found->deny.end());
    return {};
}

}  // namespace

const std::vector<PermissionManifest>& shell_permission_manifests() {
    // A function-local static is initialized once, even with concurrent first calls, and the
    // returned reference stays valid until the program ends.
    static const std::vector<PermissionManifest> manifests = make_manifests();
    return manifests;
}

ErrorOr<ResolvedPermissions> resolve_permissions(std::span<const std::string> references,
                                                 std::span<const PermissionManifest> manifests) {
    ResolvedPermissions resolved;
    // The first reference that fails ends the work, and the commands gathered so far are dropped
    // with `resolved`.
    for (const std::string& reference : references) TRY(resolve_into(reference, manifests, resolved, 0));
    return resolved;
}

}  // namespace vantrel::capabilities
