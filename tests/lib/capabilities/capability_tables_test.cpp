// The tables built from the four capabilities: the 98 commands by area, and the entries and
// scopes of the open-URL command in their order.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "lib/capabilities/capability_tables.h"
#include "lib/capabilities/shell_commands.h"
#include "shell/bridge/commands.h"

namespace vantrel::capabilities {
namespace {

// Moves the tables out of the result, so each test owns the tables it inspects. On failure the
// build error's message is printed with the expectation.
CapabilityTables built_in() {
    auto tables = built_in_capability_tables();
    EXPECT_TRUE(tables) << tables.error().message;
    return std::move(*tables);
}

// The area is the text before the bar, so "window|close" counts under "window". A name without a
// bar would count as an area of its own and break the comparison below, whose ten counts add up to
// 98.
TEST(CapabilityTables, HoldNinetyEightCommandsByArea) {
    const auto tables = built_in();
    std::map<std::string, int> per_area;
    for (const auto& [command, entries] : tables.allowed) {
        ++per_area[command.substr(0, command.find('|'))];
        EXPECT_FALSE(entries.empty()) << command;
    }
    EXPECT_EQ(tables.allowed.size(), 98U);
    EXPECT_EQ(per_area, (std::map<std::string, int>{{"window", 32},
                                                    {"menu", 22},
                                                    {"tray", 12},
                                                    {"app", 8},
                                                    {"path", 8},
                                                    {"image", 5},
                                                    {"event", 4},
                                                    {"webview", 4},
                                                    {"opener", 2},
                                                    {"resources", 1}}));
    EXPECT_TRUE(tables.denied.empty());
    EXPECT_TRUE(tables.global_scopes.empty());
}

// A granted command that nothing answers is a typing error in a table: every one is a row of the
// shell's own commands or one of the shell's listed default set.
TEST(CapabilityTables, EveryGrantedCommandNamesARowOrAListedCommand) {
    std::set<std::string_view> known;
    for (const auto area : shell::shell_command_areas()) {
        for (const auto& row : area) known.insert(row.name);
    }
    for (const auto& area : default_permission_areas()) known.insert(area.default_set.begin(), area.default_set.end());
    // The loop's range refers to a member of the temporary tables, which keeps the whole object
    // alive until the loop ends.
    for (const auto& [command, entries] : built_in().allowed) EXPECT_TRUE(known.contains(command)) << command;
}

// The total counts each listing and the set counts each name once. Both being 92 means that no
// command is listed twice, within an area or across two.
TEST(CapabilityTables, DefaultSetIsNinetyTwoDistinctCommandsOfNineAreas) {
    std::set<std::string_view> commands;
    std::size_t total = 0;
    for (const CommandArea& area : default_permission_areas()) {
        for (const std::string_view command : area.default_set) {
            // The bar is part of the prefix, so an area "app" would not accept a command such as
            // "application|x".
            EXPECT_TRUE(command.starts_with(std::string(area.area) + "|")) << command;
            commands.insert(command);
            ++total;
        }
    }
    EXPECT_EQ(default_permission_areas().size(), 9U);
    EXPECT_EQ(total, 92U);
    EXPECT_EQ(commands.size(), 92U);
}

// Two entries for local pages come first, with scopes 1 and 2, then the two remote patterns, both
// with scope 2.
TEST(CapabilityTables, OpenUrlHasFourEntriesInCapabilityOrder) {
    const auto tables = built_in();
    const auto& entries = tables.allowed.at("opener|open_url");
    // This must stop the test on a mismatch, because the loop below indexes the expected array by
    // the entry's position and a fifth entry would read past its end.
    ASSERT_EQ(entries.size(), 4U);
    struct Expected {
        std::optional<std::string> remote;
        std::uint64_t scope;
    };
    const Expected expected[] = {{std::nullopt, 1}, {std::nullopt, 2}, {"https://*", 2}, {"http://*", 2}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].windows, std::vector<std::string>{"main"});
        EXPECT_TRUE(entries[i].webviews.empty());
        EXPECT_EQ(entries[i].scope, expected[i].scope);
        EXPECT_EQ(entries[i].remote.has_value(), expected[i].remote.has_value());
        if (entries[i].remote && expected[i].remote) {
            EXPECT_EQ(entries[i].remote->text(), *expected[i].remote);
        }
    }
    EXPECT_EQ(tables.allowed.at("opener|reveal_item_in_dir").size(), 1U);
    EXPECT_FALSE(tables.allowed.at("opener|reveal_item_in_dir").front().scope);
}

// Entries stand in the order frames, main, splash. The frames are matched by webview label and
// leave the window list empty; the other two name their window. Commands outside the default set,
// such as window|close, have no splash entry, and tray|set_icon has none for the frames.
TEST(CapabilityTables, EntriesFollowTheCapabilitiesThatGrantTheCommand) {
    const auto tables = built_in();
    // Granted by the frames (webview pattern), the main window and the splash window.
    const auto& title = tables.allowed.at("window|title");
    ASSERT_EQ(title.size(), 3U);
    EXPECT_EQ(title[0].webviews, std::vector<std::string>{"frame-application-*"});
    EXPECT_TRUE(title[0].windows.empty());
    EXPECT_EQ(title[1].windows, std::vector<std::string>{"main"});
    EXPECT_EQ(title[2].windows, std::vector<std::string>{"splash"});
    // Only the frames and the main window may close.
    EXPECT_EQ(tables.allowed.at("window|close").size(), 2U);
    // Only the default set's grantees read the tray.
    EXPECT_EQ(tables.allowed.at("tray|set_icon").size(), 2U);
}

// Scopes are looked up by the numbers that the grants carry, starting at 1. The allow lists are
// compared as vectors, so the order of the four schemes counts too.
TEST(CapabilityTables, BothScopesAllowTheFourLinkSchemesAndDenyNothing) {
    const auto tables = built_in();
    ASSERT_EQ(tables.scopes.size(), 2U);
    const std::vector<nlohmann::json> allow = {
        {{"url", "https://*"}}, {{"url", "http://*"}}, {{"url", "mailto:*"}}, {{"url", "tel:*"}}};
    for (const std::uint64_t number : {1U, 2U}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(tables.scopes.at(number).allow, allow);
        EXPECT_TRUE(tables.scopes.at(number).deny.empty());
    }
}

// Each build gets a single capability and no scopes at all, so the grant's scope 9 cannot be
// found, and the error must name the capability, the command and the number. The second has no
// grants: its remote pattern "*", which has no scheme, is enough to fail the build.
TEST(CapabilityTables, AGrantWithAnUndefinedScopeOrABadPatternIsRefused) {
    const Capability unknown_scope{.identifier = "x", .windows = {"main"}, .grants = {{"opener|open_url", 9}}};
    const auto first = build_capability_tables(std::span(&unknown_scope, 1), {});
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().message, "capability x grants opener|open_url with scope 9, which is not defined");
    const Capability bad_pattern{.identifier = "y", .windows = {"main"}, .remote_urls = {"*"}};
    EXPECT_FALSE(build_capability_tables(std::span(&bad_pattern, 1), {}));
}

}  // namespace
}  // namespace vantrel::capabilities
