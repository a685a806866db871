// The page command table: 94 keys, each with one grant for the main window's local
// pages, the open command with two; what that leaves the splash window and remote pages.
#include "main/client_capability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "lib/capabilities/permission_manifests.h"
#include "lib/capabilities/shell_commands.h"

namespace vantrel::client {
namespace {

using capabilities::CapabilityAccess;

// Built on the first call and shared by the tests after that. The static local keeps the returned
// reference valid for the rest of the run.
const capabilities::CapabilityTables& table() {
    static const auto tables = client_page_command_table();
    EXPECT_TRUE(tables) << tables.error().message;
    return *tables;
}

// The label stands for both window and webview. local is passed separately and not derived from
// url, so a test for a remote page has to set both.
shell::CommandCaller caller(std::string label, bool local, std::string url = "vantrel-app://localhost/index.html") {
    return {label, label, std::move(url), local};
}

TEST(PermissionDefinitions, TwelveManifestsWithOneAllowingAndOneDenyingPermissionPerCommand) {
    const auto& manifests = capabilities::shell_permission_manifests();
    ASSERT_EQ(manifests.size(), 12u);
    EXPECT_EQ(manifests.front().name, "core");
    // The core manifest defines no permissions of its own; it only has a default set of nine
    // entries.
    EXPECT_TRUE(manifests.front().permissions.empty());
    EXPECT_EQ(manifests.front().default_set.size(), 9u);
    std::size_t allowing = 0, denying = 0;
    std::set<std::string> commands;
    for (const auto& manifest : manifests) {
        for (const auto& permission : manifest.permissions) {
            // Every permission names exactly one command, none of the program's own.
            ASSERT_EQ(permission.allow.size() + permission.deny.size(), 1u) << permission.identifier;
            const std::string& command = permission.allow.empty() ? permission.deny[0] : permission.allow[0];
            // The bar separates a shell area from its command. The program's own commands, such as
            // get_win_url, have none, so this keeps them out of the manifests.
            EXPECT_NE(command.find('|'), std::string::npos) << command;
            (permission.allow.empty() ? denying : allowing)++;
            commands.insert(command);
        }
    }
    EXPECT_EQ(allowing, 169u);
    EXPECT_EQ(denying, 169u);
    // The set drops repeats: 338 permissions, half allowing and half denying, must come down to
    // 169 distinct commands.
    EXPECT_EQ(commands.size(), 169u);
    // Every default set of the core areas names commands of its own area.
    for (const auto& area : capabilities::default_permission_areas())
        for (const auto key : area.default_set) EXPECT_TRUE(commands.contains(std::string(key))) << key;
}

// The references fail in different ways: an unknown name in a known area, an unknown area, an area
// with no permission named, and an unknown permission of the shell area.
TEST(PermissionDefinitions, AnUnknownReferenceIsAnError) {
    const auto& manifests = capabilities::shell_permission_manifests();
    for (const std::string reference : {"core:nothing", "nowhere:default", "shell", "shell:allow-everything"}) {
        // Each reference is resolved on its own, so one that fails cannot hide another that is
        // wrongly accepted.
        const std::vector<std::string> references{reference};
        EXPECT_FALSE(capabilities::resolve_permissions(references, manifests)) << reference;
    }
}

TEST(PageCommandTable, NinetyFourKeysForTheMainWindowsLocalPagesAndOpenTwice) {
    const auto& tables = table();
    // Counts commands, not grants: shell|open has two entries under one key, which makes 95
    // entries in total.
    EXPECT_EQ(tables.allowed.size(), 94u);
    EXPECT_TRUE(tables.denied.empty());
    EXPECT_TRUE(tables.scopes.empty());
    EXPECT_TRUE(tables.global_scopes.empty());
    for (const auto& [command, entries] : tables.allowed) {
        SCOPED_TRACE(command);
        EXPECT_EQ(entries.size(), command == "shell|open" ? 2u : 1u);
        for (const auto& entry : entries) {
            // Together these limits shape the answers in the next test: a grant applies to local
            // pages only, names the window "main" and adds no scope.
            EXPECT_FALSE(entry.remote);
            EXPECT_EQ(entry.windows, std::vector<std::string>{"main"});
            EXPECT_TRUE(entry.webviews.empty());
            EXPECT_FALSE(entry.scope);
        }
    }
    for (const char* key : {"cli|cli_matches", "shell|open", "app|version", "window|title", "tray|set_tooltip",
                            "webview|internal_toggle_devtools", "window|internal_toggle_maximize", "menu|set_icon"})
        EXPECT_TRUE(tables.allowed.contains(key)) << key;
    // Not granted, though the shell offers them.
    for (const char* key : {"window|set_title", "window|show", "window|close", "window|set_size", "app|app_hide",
                            "app|default_window_icon", "webview|set_webview_zoom", "shell|execute", "shell|spawn",
                            "shell|stdin_write", "shell|kill", "get_win_url", "get_user_name"})
        EXPECT_FALSE(tables.allowed.contains(key)) << key;
}

TEST(PageCommandTable, WhatEachPageMayCall) {
    // The checks below vary the command, the label and the local flag against this one table, so
    // each refusal can be traced to the part that changed.
    const CapabilityAccess access(table());
    // The main window's local page: the 94 keys.
    EXPECT_TRUE(access.admit("window|title", caller("main", true)));
    EXPECT_TRUE(access.admit("cli|cli_matches", caller("main", true)));
    const auto open = access.admit("shell|open", caller("main", true));
    ASSERT_TRUE(open);
    // Two grants match this command, but neither carries a scope, so the list stays empty.
    EXPECT_TRUE(open->scopes.empty());
    // Label and page are right here; the command is refused because the table has no entry for it.
    EXPECT_FALSE(access.admit("window|set_title", caller("main", true)));
    EXPECT_FALSE(access.admit("shell|execute", caller("main", true)));
    // The splash window: nothing.
    EXPECT_FALSE(access.admit("app|version", caller("splash", true)));
    // The same command is admitted for "main" above with the same address, so the label alone
    // causes this refusal.
    EXPECT_FALSE(access.admit("cli|cli_matches", caller("splash", true)));
    // The server's page in the main window: nothing, every grant is local.
    EXPECT_FALSE(access.admit("window|title", caller("main", false, "https://server.example/app")));
    // Even a command with two grants is refused once the page is not local, although the label is
    // still "main".
    EXPECT_FALSE(access.admit("shell|open", caller("main", false, "https://server.example/app")));
}

}  // namespace
}  // namespace vantrel::client
