// The pages' pop-up menu rows: their arguments, the menus of each page kept apart, and
// answers that come when a shown menu closes, however it closes.
#include "shell/bridge/command_bridge.h"
#include "shell/bridge/commands.h"
#include "shell/menus/page_menus.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "shell/shell_texts.h"

namespace vantrel::shell::detail {
namespace {

using desktop::MenuItem;
using Answer = std::optional<ErrorOr<nlohmann::ordered_json>>;

// A menu the fake shows: where, what, and how to end it.
struct Shown {
    std::string webview;
    int x = 0;
    int y = 0;
    std::vector<MenuItem> items;
    desktop::OnPopupClosed close;
    // Set only by the function `show_` returns. It does not run `close`, so a test that dismisses
    // a menu still has to close it to get the popup's answer.
    bool dismissed = false;
};

// Drives the menu rows through the real command dispatch, with only the showing of a menu faked. A
// popup lands in `shown_`, where the test plays the user: it runs `close` with an item id or with
// nothing, and the reply arrives in the slot that `call` returned earlier.
class MenuCommandsTest : public ::testing::Test {
protected:
    // Runs a command from the page in `webview`; the answer lands in the returned slot.
    std::shared_ptr<Answer> call(const std::string& webview, const std::string& command, const std::string& args) {
        auto answer = std::make_shared<Answer>();
        auto node = json::parse(args);
        EXPECT_TRUE(node) << args;
        // The lambda shares ownership of the slot, so a reply that comes long after `call` has
        // returned, as a popup's does, still has somewhere to go.
        auto responder = std::make_shared<Responder>(command, [answer](ErrorOr<nlohmann::ordered_json> reply) {
            *answer = reply;
        });
        dispatch_page_call(table_, dispatch::CommandCall{command, std::move(*node), {webview, webview}, responder,
                                                         environment_});
        return answer;
    }

    // The answer's value, or its error text.
    static std::string text(const std::shared_ptr<Answer>& answer) {
        // Three states: an empty slot means no reply yet, a value is dumped as JSON, an error
        // gives its bare message. A chosen id therefore reads `"others"` with its quotes, while an
        // error has none.
        if (!*answer) return "<no answer>";
        return **answer ? (**answer)->dump() : (*answer)->error().message;
    }

    // Makes a two-item menu for the page and returns its id. One item leaves `enabled` out and the
    // other sets it to false, so both forms of the argument are accepted here.
    std::uint64_t new_menu(const std::string& webview) {
        const auto answer = call(webview, "menu|new",
                                 R"({"items":[{"id":"close","text":"Close Tab"},)"
                                 R"({"id":"others","text":"Close Other Tabs","enabled":false}]})");
        EXPECT_TRUE(*answer && **answer) << text(answer);
        return (**answer)->get<std::uint64_t>();
    }

    // The rows run inline: no executor is needed.
    dispatch::CommandTable table_ = *dispatch::CommandTable::create({menu_commands()}, {});
    // Declared before `environment_`, which is initialised from it. `SetUp` adds the services
    // later, to this same shared object.
    std::shared_ptr<shell::ManagedServices> services_ = std::make_shared<shell::ManagedServices>();
    dispatch::CommandEnvironment environment_{services_, {}};
    // Kept here as well as in `services_` so that tests can call `forget_page` directly, standing
    // in for the end of a page.
    std::shared_ptr<PageMenus> menus_ = std::make_shared<PageMenus>();
    // In the order of the popups, across all pages; entries are never removed, so an index stays
    // good for the whole test.
    std::vector<Shown> shown_;
    std::optional<Error> show_failure_;
    bool close_at_once_ = false;  // as a menu that gets no pointer grab
    ShowPopupMenu show_ = [this](const std::string& webview, int x, int y, std::span<const MenuItem> items,
                                 desktop::OnPopupClosed on_closed) -> ErrorOr<std::function<void()>> {
        // A failed show leaves no record, so `shown_` counts only the menus that got this far.
        if (show_failure_) return make_error(*show_failure_);
        const std::size_t at = shown_.size();
        shown_.push_back({webview, x, y, {items.begin(), items.end()}, on_closed});
        // Runs before the caller has the dismiss function in hand, which is the order that a menu
        // closing at once must survive.
        if (close_at_once_) on_closed(std::nullopt);
        // Holds the index and not a reference, since a later `push_back` may move the elements.
        return std::function<void()>([this, at] { shown_[at].dismissed = true; });
    };

    void SetUp() override {
        services_->manage(menus_);
        services_->manage(std::make_shared<PopupMenus>(PopupMenus{show_}));
    }
};

// Each refusal must come back as an error with its exact text, and none may reach the fake.
TEST_F(MenuCommandsTest, RefusesBadArgumentsUnknownMenusAndItems) {
    const std::uint64_t menu = new_menu("main");
    struct Case {
        std::string command;
        std::string args;
        std::string expected;
    };
    // The columns count characters of the argument text. In `{"items":[{"id":"a"}]}` column 20 is
    // the brace that ends the item, where `text` is found missing. Column 43 is the closing quote
    // of `"no"`, which holds only while the menu id has one digit; that also keeps it apart from
    // the unknown id 77.
    const std::vector<Case> cases = {
        {"menu|new", "{}", "command menu|new missing required key items"},
        {"menu|new", R"({"items":[{"id":"a"}]})",
         "invalid args `items` for command `menu|new`: missing field `text` at line 1 column 20"},
        {"menu|new", R"({"items":[{"id":"a","text":"A"},{"id":"a","text":"B"}]})", "menu item id a is used twice"},
        {"menu|new", R"({"items":[{"id":"a","text":""}]})", "menu item a has no text"},
        {"menu|set_enabled", fmt::format(R"({{"menuId":{},"itemId":"close","enabled":"no"}})", menu),
         "invalid args `enabled` for command `menu|set_enabled`: invalid type: string \"no\", expected a boolean "
         "at line 1 column 43"},
        {"menu|set_enabled", R"({"menuId":77,"itemId":"close","enabled":true})", "unknown menu: 77"},
        {"menu|set_enabled", fmt::format(R"({{"menuId":{},"itemId":"rename","enabled":true}})", menu),
         "unknown menu item: rename"},
        {"menu|popup", fmt::format(R"({{"menuId":{},"x":4}})", menu), "command menu|popup missing required key y"},
        {"menu|popup", R"({"menuId":77,"x":4,"y":5})", "unknown menu: 77"},
        {"resources|close", R"({"rid":77})", "unknown menu: 77"},
        {"resources|close", R"({"menuId":1})", "command resources|close missing required key rid"},
        {"menu|append", "{}", texts::command_not_found("menu|append")},
        {"resources|open", "{}", texts::command_not_found("resources|open")},
    };
    for (const auto& c : cases) EXPECT_EQ(text(call("main", c.command, c.args)), c.expected) << c.command << " " << c.args;
    EXPECT_TRUE(shown_.empty());
}

TEST_F(MenuCommandsTest, APopupShowsTheItemsAsTheyStandAndAnswersWhenTheMenuCloses) {
    const std::uint64_t menu = new_menu("main");
    EXPECT_EQ(text(call("main", "menu|set_enabled", fmt::format(R"({{"menuId":{},"itemId":"others","enabled":true}})", menu))),
              "null");
    EXPECT_EQ(text(call("main", "menu|set_enabled", fmt::format(R"({{"menuId":{},"itemId":"close","enabled":false}})", menu))),
              "null");

    // Fractions are rounded down, not cut off or rounded to nearest: 10.7 gives 10 and -0.5 gives
    // -1, where cutting off would give 0.
    const auto chosen = call("main", "menu|popup", fmt::format(R"({{"menuId":{},"x":10.7,"y":-0.5}})", menu));
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].webview, "main");
    EXPECT_EQ(shown_[0].x, 10);
    EXPECT_EQ(shown_[0].y, -1);
    // Both changes made after the menu was created show up here, and the items keep their order.
    EXPECT_EQ(shown_[0].items, (std::vector<MenuItem>{MenuItem::entry("close", "Close Tab", false),
                                                      MenuItem::entry("others", "Close Other Tabs", true)}));
    EXPECT_FALSE(*chosen);  // open until it closes
    shown_[0].close("others");
    EXPECT_EQ(text(chosen), "\"others\"");

    const auto dismissed = call("main", "menu|popup", fmt::format(R"({{"menuId":{},"x":1,"y":2}})", menu));
    ASSERT_EQ(shown_.size(), 2u);
    // Closing without a choice is a normal answer, null, and not an error.
    shown_[1].close(std::nullopt);
    EXPECT_EQ(text(dismissed), "null");
    // Closed menus are off the list: the page's end dismisses nothing.
    menus_->forget_page("main");
    EXPECT_FALSE(shown_[0].dismissed || shown_[1].dismissed);
}

// A menu id from another page gets the same answer as an id that does not exist, for changing,
// showing and releasing alike.
TEST_F(MenuCommandsTest, APageReachesOnlyItsOwnMenus) {
    const std::uint64_t menu = new_menu("main");
    const std::string own = fmt::format(R"({{"menuId":{},"itemId":"close","enabled":false}})", menu);
    const std::string unknown = fmt::format("unknown menu: {}", menu);
    EXPECT_EQ(text(call("frame-other", "menu|set_enabled", own)), unknown);
    EXPECT_EQ(text(call("frame-other", "menu|popup", fmt::format(R"({{"menuId":{},"x":1,"y":1}})", menu))), unknown);
    EXPECT_EQ(text(call("frame-other", "resources|close", fmt::format(R"({{"rid":{}}})", menu))), unknown);
    // Ending the other page must leave this menu alone, which the next accepted change proves.
    menus_->forget_page("frame-other");
    EXPECT_TRUE(shown_.empty());

    // Still the page's own, until it releases it.
    EXPECT_EQ(text(call("main", "menu|set_enabled", own)), "null");
    EXPECT_EQ(text(call("main", "resources|close", fmt::format(R"({{"rid":{}}})", menu))), "null");
    EXPECT_EQ(text(call("main", "menu|set_enabled", own)), unknown);
    // Releasing twice is refused, as the first release already took the id away.
    EXPECT_EQ(text(call("main", "resources|close", fmt::format(R"({{"rid":{}}})", menu))), unknown);
    // A new menu never takes a released menu's id.
    EXPECT_NE(new_menu("main"), menu);
}

// The indexes in `shown_` follow the popups: 0 is `first`, 1 is the other page's menu, 2 and 3 are
// `second` shown twice.
TEST_F(MenuCommandsTest, ShownMenusAreDismissedByTheirReleaseTheNextPopupAndThePagesEnd) {
    const std::uint64_t first = new_menu("main");
    const std::uint64_t second = new_menu("main");
    const std::uint64_t others = new_menu("other");
    auto popup = [&](const std::string& webview, std::uint64_t menu) {
        return call(webview, "menu|popup", fmt::format(R"({{"menuId":{},"x":0,"y":0}})", menu));
    };

    popup("main", first);
    EXPECT_EQ(text(call("main", "resources|close", fmt::format(R"({{"rid":{}}})", first))), "null");
    EXPECT_TRUE(shown_[0].dismissed);

    // A page shows one menu at a time; another page's menu stays.
    popup("other", others);
    const auto replaced = popup("main", second);
    // Showing the same menu again also counts as the next popup, so the showing at index 2 is
    // dismissed.
    popup("main", second);
    EXPECT_TRUE(shown_[2].dismissed);
    EXPECT_FALSE(shown_[1].dismissed);
    // The replaced popup still owes its page an answer, and gives null once its menu closes.
    shown_[2].close(std::nullopt);
    EXPECT_EQ(text(replaced), "null");

    menus_->forget_page("main");
    EXPECT_TRUE(shown_[3].dismissed);
    EXPECT_FALSE(shown_[1].dismissed);
    // The page's end drops its menus as well as dismissing the open one, so the id is unknown even
    // to a later call under the same page name.
    EXPECT_EQ(text(popup("main", second)), fmt::format("unknown menu: {}", second));
    EXPECT_EQ(text(call("other", "menu|set_enabled", fmt::format(R"({{"menuId":{},"itemId":"close","enabled":true}})", others))),
              "null");
}

// Covers a show that fails, which passes its error on to the page, and a menu that closes while it
// is still being shown, which answers null before `call` returns.
TEST_F(MenuCommandsTest, AMenuThatIsNotShownIsRefusedOrAnswersAtOnce) {
    const std::uint64_t menu = new_menu("main");
    const std::string args = fmt::format(R"({{"menuId":{},"x":0,"y":0}})", menu);
    show_failure_ = Error("the menu's widget is not shown");
    EXPECT_EQ(text(call("main", "menu|popup", args)), "the menu's widget is not shown");

    // The failed show did not use up the menu: the same id is shown next.
    show_failure_.reset();
    close_at_once_ = true;
    EXPECT_EQ(text(call("main", "menu|popup", args)), "null");
    // Closed before it was listed, so it is never listed.
    menus_->forget_page("main");
    // One entry, from the second popup alone, because the failed one was not recorded.
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_FALSE(shown_[0].dismissed);
}

}  // namespace
}  // namespace vantrel::shell::detail
