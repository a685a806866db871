// Which commands each caller may call, checked over every command of the tables and a list of
// commands no page gets, and the scopes an admitted open-URL call receives.
#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/capabilities/capability_access.h"
#include "lib/capabilities/shell_commands.h"

namespace vantrel::capabilities {
namespace {

using shell::CommandCaller;

// Commands that no capability grants: window changes, webview and window creation, and the
// dialog, notification and deep-link facilities.
const std::vector<std::string> kNeverGranted = {
    "window|set_size",       "window|set_position",     "window|set_title",
    "window|set_focus",      "window|show",             "window|hide",
    "window|create",         "window|maximize",         "window|unmaximize",
    "window|destroy",        "webview|create_webview",  "webview|create_webview_window",
    "webview|set_webview_size", "dialog|open",          "dialog|save",
    "dialog|message",        "dialog|ask",              "dialog|confirm",
    "notification|notify",   "notification|is_permission_granted",
    "notification|request_permission",                  "deep-link|get_current",
    "deep-link|register",    "deep-link|is_registered", "opener|open_path",
    "shell|open",            "fs|read_file",            "settings_get",
    "plugin:event|listen",   "Event|listen",            "event|listen ",
};

// Flattens the default commands of every area into one sorted set of owned strings, the base from
// which the expected sets of the splash and main windows are built.
std::set<std::string> default_set() {
    std::set<std::string> out;
    for (const CommandArea& area : default_permission_areas())
        for (const std::string_view command : area.default_set) out.emplace(command);
    return out;
}

// Takes the base by value and returns the enlarged copy, so the caller's set stays as it was. A
// command already in the base is simply kept once.
std::set<std::string> with(std::set<std::string> base, std::initializer_list<std::string_view> more) {
    for (const auto command : more) base.emplace(command);
    return base;
}

// One caller and the full set of commands it may call. The caller's values are, in order, its
// window label, its webview label, the page address and whether that page is the program's own.
// The set must be complete: a command left out of it is reported as wrongly admitted.
struct CallerCase {
    std::string name;
    CommandCaller caller;
    std::set<std::string> admitted;
};

// GoogleTest finds this by its name and argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const CallerCase& c, std::ostream* os) { *os << c.name; }

// Built on the first call and shared by the tests that only read it. A test that needs different
// tables builds its own instance, as the denied-entry test does.
const CapabilityAccess& access() {
    static const CapabilityAccess instance(*built_in_capability_tables());
    return instance;
}

// Joins the commands nobody gets with every key of the allowed table. A command newly added to the
// tables is therefore checked for every caller without a change here, and fails each case that
// admits it without listing it.
std::vector<std::string> every_command() {
    std::vector<std::string> commands = kNeverGranted;
    for (const auto& [command, entries] : access().tables().allowed) commands.push_back(command);
    return commands;
}

class WhatEachCallerMayCall : public ::testing::TestWithParam<CallerCase> {};

// Asks for each command in turn and compares the admitted ones with the expected set in both
// directions, so that a failure names the commands at fault. An expected command that is in
// neither the tables nor the never-granted list is not even tried, and shows up as refused.
TEST_P(WhatEachCallerMayCall, ExactlyItsCommands) {
    std::set<std::string> admitted;
    for (const auto& command : every_command())
        if (access().admit(command, GetParam().caller)) admitted.insert(command);
    std::vector<std::string> missing;
    std::vector<std::string> extra;
    // set_difference needs both ranges sorted in the same order, which std::set provides. The
    // first call keeps what was expected but refused, the second what was admitted but not
    // expected.
    std::ranges::set_difference(GetParam().admitted, admitted, std::back_inserter(missing));
    std::ranges::set_difference(admitted, GetParam().admitted, std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << "refused: " << ::testing::PrintToString(missing);
    EXPECT_TRUE(extra.empty()) << "admitted: " << ::testing::PrintToString(extra);
    EXPECT_EQ(admitted.size(), GetParam().admitted.size());
}

const std::string kLocal = "vantrel-app://localhost/index.html";
// The frame capability matches webview labels of the form "frame-application-*". Putting "frame-"
// before this window label gives a match, while "content-" before it does not, although both
// webviews sit in the same window.
const std::string kFrameWindow = "application-0b5e8c8e-7a57-4b8e-9a8e-4f0c6a1e2d3f";

// The main window on its own page gets the 92 default commands and six more, all 98 in the tables.
// On an http or https page it keeps only opener|open_url, and on ftp or file pages nothing, since
// no remote pattern covers them. The last cases are near misses: "main2" is not "main", and
// "frame-x" lacks the "application-" part.
INSTANTIATE_TEST_SUITE_P(
    Callers, WhatEachCallerMayCall,
    ::testing::Values(
        CallerCase{"splash_local", {"splash", "splash", "vantrel-app://localhost/splash.html", true}, default_set()},
        CallerCase{"main_local",
                   {"main", "main", kLocal, true},
                   with(default_set(), {"window|close", "window|minimize", "window|toggle_maximize",
                                        "window|start_dragging", "opener|open_url", "opener|reveal_item_in_dir"})},
        CallerCase{"main_remote_https", {"main", "main", "https://apps.example.com/x?y#z", false}, {"opener|open_url"}},
        CallerCase{"main_remote_http_with_port", {"main", "main", "http://127.0.0.1:8080/", false},
                   {"opener|open_url"}},
        CallerCase{"main_remote_other_scheme", {"main", "main", "ftp://files.example.com/", false}, {}},
        CallerCase{"main_remote_file", {"main", "main", "file:///etc/passwd", false}, {}},
        CallerCase{"application_frame_local",
                   {kFrameWindow, "frame-" + kFrameWindow, "vantrel-app://localhost/frame.html", true},
                   {"event|listen", "event|unlisten", "event|emit", "event|emit_to", "window|close", "window|minimize",
                    "window|toggle_maximize", "window|start_dragging", "window|is_focused", "window|is_maximized",
                    "window|is_resizable", "window|title"}},
        CallerCase{"application_frame_remote", {kFrameWindow, "frame-" + kFrameWindow, "https://example.com/", false},
                   {}},
        CallerCase{"application_content_local", {kFrameWindow, "content-" + kFrameWindow, kLocal, true}, {}},
        CallerCase{"application_content_remote",
                   {kFrameWindow, "content-" + kFrameWindow, "https://example.com/", false}, {}},
        CallerCase{"splash_remote", {"splash", "splash", "https://example.com/", false}, {}},
        CallerCase{"other_window_local", {"settings", "settings", kLocal, true}, {}},
        CallerCase{"label_that_only_starts_like_main", {"main2", "main2", kLocal, true}, {}},
        CallerCase{"frame_label_without_application", {"frame-x", "frame-x", kLocal, true}, {}}));

TEST(CapabilityAccess, OpenUrlCarriesTheScopesOfEverySelectedEntry) {
    const auto local = access().admit("opener|open_url", {"main", "main", kLocal, true});
    ASSERT_TRUE(local);
    EXPECT_EQ(local->scopes.size(), 2U);
    const auto remote = access().admit("opener|open_url", {"main", "main", "https://example.com/", false});
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->scopes.size(), 1U);
    const auto reveal = access().admit("opener|reveal_item_in_dir", {"main", "main", kLocal, true});
    ASSERT_TRUE(reveal);
    EXPECT_TRUE(reveal->scopes.empty());
}

// The added entry names only splash, which could otherwise listen to events. The main window must
// still be admitted, which shows that a denied entry affects just the callers it matches and not
// the command as a whole.
TEST(CapabilityAccess, ADeniedEntryWinsOverAnAllowedOne) {
    auto tables = *built_in_capability_tables();
    tables.denied["event|listen"].push_back({std::nullopt, {"splash"}, {}, std::nullopt});
    const CapabilityAccess denying(std::move(tables));
    EXPECT_FALSE(denying.admit("event|listen", {"splash", "splash", kLocal, true}));
    EXPECT_TRUE(denying.admit("event|listen", {"main", "main", kLocal, true}));
}

// Compared as a whole, so the command must keep its area and bar, and a change of wording fails
// here.
TEST(CapabilityAccess, RefusalTextNamesTheCommandAsThePageNamedIt) {
    EXPECT_EQ(command_refused_message("window|set_size"), "Command window|set_size not allowed by ACL");
}

}  // namespace
}  // namespace vantrel::capabilities
