// The applications' part of the tray menu: its order, updates that change only what differs,
// menu ids that are never handed out twice, and the menu ids' owners.
#include "sdk/tray/tray_manager.h"

#include <future>
#include <latch>
#include <thread>

#include <gtest/gtest.h>

#include "sdk/tray/fake_menu_editor.h"
#include "support/event_wait.h"

namespace vantrel::sdk::tray {
namespace {

using Steps = std::vector<std::string>;
using Menu = std::vector<std::string>;

// Defaults to an enabled item without a status, so a test spells out just what matters to it.
ApplicationTrayItem item(std::string id, std::string label, bool enabled = true,
                         std::optional<TrayItemStatus> status = std::nullopt) {
    return ApplicationTrayItem{std::move(id), std::move(label), enabled, status};
}

// Each test starts with a fresh menu and manager, so menu ids count from 1 again. The menu is
// shared with the manager, which lets a test read the result or make steps fail from outside.
class TrayManagerTest : public ::testing::Test {
protected:
    ErrorOr<void> set(std::string_view application, std::string_view name, std::vector<ApplicationTrayItem> items) {
        return manager.set_application_items(application, name, std::move(items));
    }

    std::shared_ptr<test::FakeMenuEditor> menu = std::make_shared<test::FakeMenuEditor>();
    TrayManager manager{menu};
};

TEST_F(TrayManagerTest, SubmenusStandBetweenShowAndQuitInByteOrderOfApplicationId) {
    struct Step {
        const char* application;
        const char* name;
        std::vector<ApplicationTrayItem> items;
        Menu menu;
    };
    // Each step works on the menu the one before left. dev.C sorts first because "C" is 43 in hex
    // and "a" is 61. When dev.a comes back after its empty list, its item gets menu id 5 and not
    // its former 2, while renaming dev.b's submenu leaves its item's id 1 as it was.
    const std::vector<Step> steps = {
        {"dev.b", "Bee", {item("x", "X")}, {"Show", "Bee{vantrel.tray.application.1=X}", "Quit"}},
        // An id that sorts before goes above, whoever came first.
        {"dev.a", "Ant", {item("y", "Y")},
         {"Show", "Ant{vantrel.tray.application.2=Y}", "Bee{vantrel.tray.application.1=X}", "Quit"}},
        // Byte order: upper case before lower case, and "é" (C3 A9) after every ASCII letter.
        {"dev.\xc3\xa9", "Eh", {item("z", "Z")},
         {"Show", "Ant{vantrel.tray.application.2=Y}", "Bee{vantrel.tray.application.1=X}",
          "Eh{vantrel.tray.application.3=Z}", "Quit"}},
        {"dev.C", "Sea", {item("w", "W")},
         {"Show", "Sea{vantrel.tray.application.4=W}", "Ant{vantrel.tray.application.2=Y}",
          "Bee{vantrel.tray.application.1=X}", "Eh{vantrel.tray.application.3=Z}", "Quit"}},
        // An empty list takes the submenu away; a new name shows after the next call.
        {"dev.a", "Ant", {}, {"Show", "Sea{vantrel.tray.application.4=W}", "Bee{vantrel.tray.application.1=X}",
                              "Eh{vantrel.tray.application.3=Z}", "Quit"}},
        {"dev.b", "Bumblebee", {item("x", "X")},
         {"Show", "Sea{vantrel.tray.application.4=W}", "Bumblebee{vantrel.tray.application.1=X}",
          "Eh{vantrel.tray.application.3=Z}", "Quit"}},
        {"dev.a", "Ant", {item("y", "Y")},
         {"Show", "Sea{vantrel.tray.application.4=W}", "Ant{vantrel.tray.application.5=Y}",
          "Bumblebee{vantrel.tray.application.1=X}", "Eh{vantrel.tray.application.3=Z}", "Quit"}},
    };
    for (const Step& step : steps) {
        // Asserted, since the menus expected later build on this step having worked.
        ASSERT_TRUE(set(step.application, step.name, step.items)) << step.application;
        EXPECT_EQ(menu->shown(), step.menu) << step.application << " " << step.name;
    }
}

TEST_F(TrayManagerTest, AnUpdateMakesOnlyTheStepsOfWhatDiffers) {
    const std::vector<ApplicationTrayItem> first = {item("build", " Build\t"), item("test", "Test"),
                                                    item("ship", "Ship", false, TrayItemStatus::progress)};
    ASSERT_TRUE(set("dev.a", "A", first));
    // Drops the steps that built the first menu, so that the first case sees its own alone.
    menu->take_steps();
    struct Case {
        const char* what;
        std::vector<ApplicationTrayItem> items;
        Steps steps;
        Menu menu;
    };
    // Each case starts from the menu of the one before. Reversing 1, 2, 3 walks the wanted order:
    // 3 moves to place 0, giving 3, 1, 2; then 2 moves to place 1, giving 3, 2, 1; item 1 already
    // stands right and needs no step. Items that are gone are removed before the rest is handled,
    // which is why the new item 4 is inserted at place 1. Its label and flag equal those of the
    // removed `test`, but the id decides what is kept. An empty list removes the submenu in one
    // step, not item by item.
    const std::vector<Case> cases = {
        {"the same list again (labels trimmed alike)", first, {},
         {"Show",
          "A{vantrel.tray.application.1=Build,vantrel.tray.application.2=Test,"
          "vantrel.tray.application.3=Ship off icon(231,184,75)}",
          "Quit"}},
        {"reversed: the kept items move",
         {item("ship", "Ship", false, TrayItemStatus::progress), item("test", "Test"), item("build", "Build")},
         {"remove vantrel.tray.application.3", "insert vantrel.tray.application.3 0",
          "remove vantrel.tray.application.2", "insert vantrel.tray.application.2 1"},
         {"Show",
          "A{vantrel.tray.application.3=Ship off icon(231,184,75),vantrel.tray.application.2=Test,"
          "vantrel.tray.application.1=Build}",
          "Quit"}},
        {"a label, the enabled flag and a status changed",
         {item("ship", "Shipped", true, TrayItemStatus::positive), item("test", "Test", false),
          item("build", "Build", true, TrayItemStatus::negative)},
         {"set_text vantrel.tray.application.3", "set_enabled vantrel.tray.application.3",
          "set_icon vantrel.tray.application.3", "set_enabled vantrel.tray.application.2",
          "set_icon vantrel.tray.application.1"},
         {"Show",
          "A{vantrel.tray.application.3=Shipped icon(82,201,150),vantrel.tray.application.2=Test off,"
          "vantrel.tray.application.1=Build icon(240,111,126)}",
          "Quit"}},
        {"a new id is a new item; the status goes",
         {item("ship", "Shipped"), item("lint", "Test", false), item("build", "Build", true, TrayItemStatus::negative)},
         {"remove vantrel.tray.application.2", "set_icon vantrel.tray.application.3",
          "create_entry vantrel.tray.application.4", "insert vantrel.tray.application.4 1"},
         {"Show",
          "A{vantrel.tray.application.3=Shipped,vantrel.tray.application.4=Test off,"
          "vantrel.tray.application.1=Build icon(240,111,126)}",
          "Quit"}},
        {"the last empty list", {}, {"remove A"}, {"Show", "Quit"}},
        {"an empty list without items", {}, {}, {"Show", "Quit"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(set("dev.a", "A", c.items)) << c.what;
        // Taking the steps also empties the record, so a case's steps are compared without those
        // of earlier cases.
        EXPECT_EQ(menu->take_steps(), c.steps) << c.what;
        EXPECT_EQ(menu->shown(), c.menu) << c.what;
    }
}

// dev.a uses up menu ids 1 to 3 and withdraws them, yet dev.b starts at 4. A click that still
// carries an old menu id therefore cannot reach another application's item.
TEST_F(TrayManagerTest, MenuIdsAreNeverHandedOutTwiceWhicheverApplicationAsks) {
    ASSERT_TRUE(set("dev.a", "A", {item("1", "One"), item("2", "Two"), item("3", "Three")}));
    ASSERT_TRUE(set("dev.a", "A", {}));
    ASSERT_TRUE(set("dev.b", "B", {item("1", "One")}));
    EXPECT_EQ(menu->shown(), (Menu{"Show", "B{vantrel.tray.application.4=One}", "Quit"}));
}

TEST_F(TrayManagerTest, MenuIdsNameTheirApplicationAndItemWhileTheItemIsShown) {
    ASSERT_TRUE(set("dev.a", "A", {item(" spaced ", "One"), item("A", "Upper")}));
    ASSERT_TRUE(set("dev.b", "B", {item("a", "Lower")}));
    struct Case {
        const char* menu_id;
        std::optional<ApplicationItemRef> owner;
    };
    // The item id comes back exactly as the application gave it, spaces included, and `A` and `a`
    // stay apart. An id not handed out yet, the menu's own entry and an empty id all give no owner
    // rather than an error.
    const std::vector<Case> cases = {
        {"vantrel.tray.application.1", ApplicationItemRef{"dev.a", " spaced "}},
        {"vantrel.tray.application.2", ApplicationItemRef{"dev.a", "A"}},
        {"vantrel.tray.application.3", ApplicationItemRef{"dev.b", "a"}},
        {"vantrel.tray.application.4", std::nullopt},
        {"vantrel.tray.show", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(manager.application_item(c.menu_id), c.owner) << c.menu_id;

    // Removed items no longer answer, also when only some of an application's items go.
    ASSERT_TRUE(set("dev.a", "A", {item("A", "Upper")}));
    // An empty list must drop the owners along with the submenu, while above the shorter list
    // drops just the item it left out.
    ASSERT_TRUE(set("dev.b", "B", {}));
    EXPECT_EQ(manager.application_item("vantrel.tray.application.1"), std::nullopt);
    EXPECT_EQ(manager.application_item("vantrel.tray.application.2"), (ApplicationItemRef{"dev.a", "A"}));
    EXPECT_EQ(manager.application_item("vantrel.tray.application.3"), std::nullopt);
}

TEST_F(TrayManagerTest, ARefusedListOrAFailedStepLeavesWhatWasDoneBefore) {
    ASSERT_TRUE(set("dev.a", "A", {item("keep", "Keep")}));
    menu->take_steps();

    // The first item is valid and the second is not. No step may follow, so the whole list has to
    // be checked before the first item is created.
    auto refused = set("dev.a", "A", {item("new", "New"), item("bad\n", "Bad")});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "invalid tray item id: bad\n");
    EXPECT_EQ(menu->take_steps(), Steps{});

    // The first failing step ends the update; the steps before it stay, there is no undo.
    menu->failing = {"insert"};
    // The entry for `new` is created as menu id 2, then its insertion fails and ends the update.
    // The new label of `keep` is therefore not set, and the menu still shows "Keep".
    auto failed = set("dev.a", "A", {item("new", "New"), item("keep", "Kept")});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "could not update tray menu: insert went wrong");
    // The fake records a step before failing it, so the failed insert appears in the list as well.
    EXPECT_EQ(menu->take_steps(), (Steps{"create_entry vantrel.tray.application.2", "insert vantrel.tray.application.2 0"}));
    EXPECT_EQ(menu->shown(), (Menu{"Show", "A{vantrel.tray.application.1=Keep}", "Quit"}));

    menu->failing = {"create_submenu"};
    // Replacing the set of failing steps lets inserts work again. dev.b has no submenu yet, so its
    // update needs the step that now fails.
    failed = set("dev.b", "B", {item("x", "X")});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "could not update tray menu: create_submenu went wrong");

    // Once the menu works again, the next update reaches the state asked for.
    menu->failing.clear();
    ASSERT_TRUE(set("dev.a", "A", {item("new", "New"), item("keep", "Kept")}));
    ASSERT_TRUE(set("dev.b", "B", {item("x", "X")}));
    // `new` gets menu id 3 because the failed attempt used up 2. That it is not 4 shows that the
    // failed submenu creation took no id.
    EXPECT_EQ(menu->shown(), (Menu{"Show", "A{vantrel.tray.application.3=New,vantrel.tray.application.1=Kept}",
                                   "B{vantrel.tray.application.4=X}", "Quit"}));
}

// The menu handler runs on the main loop, which carries out the update's steps: looking a menu
// id up must not wait for an update that waits for the main loop.
TEST_F(TrayManagerTest, LookingUpAMenuIdDoesNotWaitForAnUpdateInProgress) {
    ASSERT_TRUE(set("dev.a", "A", {item("one", "One")}));
    // The latch tells the test that the update is inside a step, and the promise tells the update
    // that it may go on. Together they hold the update halfway without relying on sleeps.
    std::latch in_step{1};
    std::promise<void> release;
    auto released = release.get_future().share();
    menu->on_step = [&](const std::string& step) {
        // Other steps pass straight through. The latch may be counted down just once, which holds
        // because `two` is the one new item and so the one entry created.
        if (step.rfind("create_entry", 0) != 0) return;
        in_step.count_down();
        released.wait();
    };
    std::thread update([&] { EXPECT_TRUE(set("dev.a", "A", {item("one", "One"), item("two", "Two")})); });
    // Without this wait the lookup could run before the update had begun and would prove nothing.
    in_step.wait();
    // Runs on a thread of its own, so that a lookup that blocks shows as a timeout below instead
    // of hanging the test here.
    auto looked_up = std::async(std::launch::async, [&] { return manager.application_item("vantrel.tray.application.1"); });
    const bool answered = looked_up.wait_for(test_support::kEventLimit) == std::future_status::ready;
    // The update is released and joined before anything is asserted. An assertion that returned
    // earlier would destroy a joinable thread, which ends the process, and a blocked lookup would
    // hold up the destruction of its future.
    release.set_value();
    update.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(looked_up.get(), (ApplicationItemRef{"dev.a", "one"}));
}

}  // namespace
}  // namespace vantrel::sdk::tray
