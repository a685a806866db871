/*
 * Turns a manifest file into a checked ApplicationManifest in stages: reading and parsing, the
 * application's own fields, the main file, the permissions, the contributions, and last the
 * rewriting of view entries. A failure ends the load, so later stages can rely on what earlier
 * ones accepted. Parsing settles the shape of the record; whether a version parses or an id refers
 * to something declared is tested afterwards. The entries are rewritten after the checks, so
 * loaded_view_entry gets text that validate_view_entry has accepted.
 */
#include "packages/manifest/load_manifest.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "base/fs/read_file.h"
#include "base/json/reader.h"
#include "base/text/utf8.h"
#include "packages/manifest/identifier.h"
#include "packages/manifest/manifest_records.h"
#include "packages/manifest/manifest_texts.h"
#include "packages/manifest/semver.h"
#include "packages/paths/contribution_icon.h"
#include "packages/paths/package_file.h"
#include "packages/paths/view_entry.h"

namespace vantrel::packages {

namespace {

ErrorOr<ApplicationManifest> read_manifest(const std::filesystem::path& manifest_path) {
    auto text = fs::read_file(manifest_path);
    if (!text) return make_error(texts::could_not_read(text.error().message));
    // Tested before parsing, so bad bytes are reported as a file that could not be read, not as an
    // invalid manifest.
    if (!text::is_valid_utf8(*text)) return make_error(texts::could_not_read(texts::not_utf8));
    auto manifest = json::read<ApplicationManifest>(*text);
    if (!manifest) return make_error(texts::invalid_manifest(manifest.error().message));
    return manifest;
}

// The application's own fields: format version, id, name, version, publisher, engines.
ErrorOr<void> check_application(const ApplicationManifest& manifest) {
    if (manifest.manifest_version != texts::supported_manifest_version)
        return make_error(texts::unsupported_manifest_version(manifest.manifest_version));
    TRY(validate_identifier("application", manifest.id));
    if (text::is_blank(manifest.name)) return make_error(std::string(texts::empty_application_name));
    if (auto version = parse_version(manifest.version); !version)
        return make_error(texts::invalid_application_version(manifest.version, version.error().message));
    if (text::is_blank(manifest.publisher)) return make_error(std::string(texts::empty_application_publisher));
    // The requirement is parsed before it is compared, so a malformed one gets a message of its
    // own, distinct from that of a well-formed one that this platform does not match.
    const auto requirement = parse_version_requirement(manifest.engines.vantrel);
    if (!requirement)
        return make_error(texts::invalid_engines_requirement(manifest.engines.vantrel, requirement.error().message));
    const auto platform = parse_version(texts::platform_version);
    if (!platform) return make_error(texts::invalid_platform_version(platform.error().message));
    if (!requirement->matches(*platform)) return make_error(texts::requires_other_platform(manifest.engines.vantrel));
    return {};
}

// An empty list passes, and a permission listed twice is accepted.
ErrorOr<void> check_permissions(const std::vector<std::string>& permissions) {
    for (const std::string& permission : permissions)
        if (std::ranges::find(application_permissions, permission) == application_permissions.end())
            return make_error(texts::unknown_permission(permission));
    return {};
}

// Ids of each kind: view containers, views and commands each live in a set of their own.
struct ContributionIds {
    // With separate sets, a view and a command may both be called "notes.main", while two views
    // may not.
    std::set<std::string, std::less<>> containers, views, commands;
};

// The order of the loops matters: views look up their container in the set that the first loop
// fills, and menu entries look up the ids of both views and commands.
ErrorOr<void> check_contributions(const PackageFolder& package_dir, const ApplicationContributions& c) {
    ContributionIds ids;
    for (const auto& container : c.view_containers) {
        TRY(validate_identifier("view container", container.id));
        if (!ids.containers.insert(container.id).second) return make_error(texts::duplicate_view_container(container.id));
        // Called for its failure alone; the parsed icon is dropped and the record keeps the JSON
        // value as given.
        TRY(parse_contribution_icon(package_dir, container.icon));
    }
    for (const auto& view : c.views) {
        TRY(validate_identifier("view", view.id));
        if (!ids.views.insert(view.id).second) return make_error(texts::duplicate_view(view.id));
        if (!ids.containers.contains(view.container))
            return make_error(texts::view_unknown_container(view.id, view.container));
        if (text::is_blank(view.title)) return make_error(texts::view_empty_title(view.id));
        TRY(validate_view_entry(package_dir, view.entry));
    }
    for (const auto& command : c.commands) {
        TRY(validate_identifier("command", command.command));
        if (!ids.commands.insert(command.command).second) return make_error(texts::duplicate_command(command.command));
        if (text::is_blank(command.title)) return make_error(texts::command_empty_title(command.command));
        TRY(parse_contribution_icon(package_dir, command.icon));
    }
    // The pairs are views into the strings of `c`, which outlives this set. The key is view and
    // command together, so one command may appear in the menus of two views, but only once in
    // each.
    std::set<std::pair<std::string_view, std::string_view>> menu_entries;
    for (const auto& entry : c.menus.view_title) {
        if (!ids.commands.contains(entry.command)) return make_error(texts::menu_unknown_command(entry.command));
        if (!ids.views.contains(entry.view)) return make_error(texts::menu_unknown_view(entry.view));
        if (!menu_entries.emplace(entry.view, entry.command).second)
            return make_error(texts::duplicate_menu_entry(entry.command, entry.view));
    }
    return {};
}

}  // namespace

ErrorOr<ApplicationManifest> load_application_manifest(const PackageFolder& package_dir,
                                                       const std::filesystem::path& manifest_path) {
    ApplicationManifest manifest = TRY(read_manifest(manifest_path));
    TRY(check_application(manifest));
    // The result is not kept; the call is there to refuse a manifest whose main file does not
    // resolve.
    TRY(resolve_package_file(package_dir, "main", manifest.main));
    TRY(check_permissions(manifest.permissions));
    TRY(check_contributions(package_dir, manifest.contributes));
    // A web page is loaded from the URL that was checked, never from a text that the webview
    // could read another way.
    for (auto& view : manifest.contributes.views) view.entry = loaded_view_entry(view.entry);
    return manifest;
}

}  // namespace vantrel::packages
