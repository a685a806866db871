/*
 * Drives the tray through its real GTK menu and, where a test starts the fake watcher process,
 * through what a host reads and clicks over the session bus. Item changes go into the tray's model
 * on the calling thread and reach the widgets only through the MainThread, so the tests keep
 * running the main loop until the expected state shows. Activated items come back as ids in the
 * fixture's chosen_. Tests that need a host wait for the watcher's "ready" before they make the
 * tray; others start it later, or not at all, to cover a host that is late or absent.
 */
#include "shell/desktop/tray/tray.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "shell/desktop/menus/gtk_menu.h"
#include "shell/desktop/instance/private_folder.h"
#include "support/file_contents.h"
#include "desktop_fixture.h"
#include "fake_peer.h"
#include "glib_messages.h"
#include "host_menu.h"

namespace vantrel::shell::desktop {
namespace {

namespace fs = std::filesystem;

// Trays are locals of the test bodies and so go before the fixture does, which their callbacks
// rely on.
class TrayTest : public test::DesktopTest {
protected:
    std::vector<MenuItem> fixed_items() const {
        return {MenuItem::entry("vantrel.tray.show", "Show"), MenuItem::entry("vantrel.tray.quit", "Quit")};
    }
    TrayOptions options() const {
        TrayOptions o;
        o.id = "vantrel";
        o.title = "Vantrel";
        o.icon_png = sample_png();
        return o;
    }
    // Ids in the order of activation. They are appended without a lock, so the callback has to run
    // on the thread that reads them, here the one that runs the main loop.
    std::vector<std::string> chosen_;
    // The main loop's posting, bound to the test's thread, which runs the default context.
    std::shared_ptr<MainThread> main_ = std::make_shared<MainThread>();
    // The callback holds a plain pointer to the fixture, so nothing may call it once the test
    // object is gone.
    OnMenuItem recorder() {
        return [this](const std::string& id) { chosen_.push_back(id); };
    }
};

TEST_F(TrayTest, RegistersWithTheWatcherAndShowsTitleAndIconFromTheRuntimeFolder) {
    test::FakePeer watcher({VANTREL_FAKE_TRAY_WATCHER});
    ASSERT_TRUE(run_until([&] { return watcher.saw("ready"); }));
    // Collecting begins before the tray is made, so a GLib complaint during its start would show
    // up in the check at the end.
    test::GlibMessages messages;

    auto tray = Tray::create(options(), fixed_items(), recorder(), main_);
    ASSERT_TRUE(tray) << tray.error().chain();
    // The properties checked below are there only once the host has read them, so this wait has to
    // come first.
    ASSERT_TRUE(run_until([&] { return watcher.saw("properties-read"); })) << ::testing::PrintToString(watcher.lines());
    EXPECT_TRUE(run_until([&] { return (*tray)->host() == TrayHost::present; }));

    // The image is a private file in $XDG_RUNTIME_DIR/vantrel, named by the indicator's icon name.
    const auto folder = private_folder("vantrel");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->parent_path(), fs::path(std::getenv("XDG_RUNTIME_DIR")));
    const auto icon = (*tray)->icon_file();
    EXPECT_EQ(icon.parent_path(), *folder);
    // Both sides are compared as whole byte strings built from ranges, so zero bytes inside the
    // PNG count too.
    const auto png = options().icon_png;
    EXPECT_EQ(test_support::read_file(icon), std::string(png.begin(), png.end()));
    struct stat st {};
    ASSERT_EQ(::stat(icon.c_str(), &st), 0);
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600, which means read
    // and write for the owner and nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const auto properties = watcher.properties();
    EXPECT_EQ(properties.at("Title"), "Vantrel");
    EXPECT_EQ(properties.at("Id"), "vantrel");
    EXPECT_EQ(properties.at("Status"), "Active");
    // The host gets the icon in two parts, the file name without its extension and the folder as
    // theme path. A file "<folder>/a.png" is announced as "a" in "<folder>".
    EXPECT_EQ(properties.at("IconName"), icon.stem().string());
    EXPECT_EQ(properties.at("IconThemePath"), folder->string());
    EXPECT_EQ(messages.lines(), std::vector<std::string>{});
}

TEST_F(TrayTest, TheHostShowsTheMenuAndItsClicksComeBackAsItemIds) {
    test::FakePeer watcher({VANTREL_FAKE_TRAY_WATCHER});
    ASSERT_TRUE(run_until([&] { return watcher.saw("ready"); }));
    auto created = Tray::create(options(), fixed_items(), recorder(), main_);
    ASSERT_TRUE(created);
    auto tray = *created;
    ASSERT_TRUE(run_until([&] { return watcher.saw("properties-read"); }));

    // Declared outside the lambda so that the last menu read outlives the wait: its bus ids are
    // needed for the click and its entries for the failure text.
    test::HostMenu menu;
    const std::vector<std::string> fixed{"enabled standard Show", "enabled standard Quit"};
    ASSERT_TRUE(run_until([&] { return (menu = test::read_host_menu(watcher)).entries == fixed; }))
        << ::testing::PrintToString(menu.entries);
    // The host knows entries by their ids on the bus, not by the tray's item ids, so the label is
    // first looked up in the menu just read.
    watcher.send("click " + menu.ids.at("Quit"));
    ASSERT_TRUE(run_until([&] { return !chosen_.empty(); }));
    EXPECT_EQ(chosen_, std::vector<std::string>{"vantrel.tray.quit"});

    // Replaced items reach the host too.
    auto items = fixed_items();
    items.push_back(MenuItem::line());
    items.push_back(MenuItem::entry("vantrel.tray.application.1", "Running: 2 tasks", false));
    ASSERT_TRUE(tray->set_items(items));
    // Each line is state, kind and label joined by spaces. The line item has an empty label, hence
    // the trailing space after "separator".
    const std::vector<std::string> replaced{"enabled standard Show", "enabled standard Quit", "enabled separator ",
                                            "disabled standard Running: 2 tasks"};
    EXPECT_TRUE(run_until([&] { return (menu = test::read_host_menu(watcher)).entries == replaced; }))
        << ::testing::PrintToString(menu.entries) << ::testing::PrintToString(watcher.lines());
}

TEST_F(TrayTest, WorksWithoutATrayHost) {
    auto tray = Tray::create(options(), fixed_items(), recorder(), main_);
    ASSERT_TRUE(tray) << tray.error().chain();
    // The indicator looks for a host, finds none, and says so; the tray lives on.
    EXPECT_TRUE(run_until([&] { return (*tray)->host() == TrayHost::absent; }));
    // The menu is complete without a host: its widgets, read back as items, equal the model they
    // were made from.
    ASSERT_NE((*tray)->menu(), nullptr);
    EXPECT_EQ(describe_gtk_menu((*tray)->menu()), fixed_items());
}

TEST_F(TrayTest, AHostThatStartsLaterShowsTheIcon) {
    auto tray = Tray::create(options(), fixed_items(), recorder(), main_);
    ASSERT_TRUE(tray) << tray.error().chain();
    // Without this wait the watcher could be up before the tray's first look, and the test would
    // no longer cover a late host.
    ASSERT_TRUE(run_until([&] { return (*tray)->host() == TrayHost::absent; }));

    test::FakePeer watcher({VANTREL_FAKE_TRAY_WATCHER});
    ASSERT_TRUE(run_until([&] { return watcher.saw("properties-read"); })) << ::testing::PrintToString(watcher.lines());
    // The peer's read and the tray's own notice of the host are separate events in two processes,
    // so each gets its own wait.
    EXPECT_TRUE(run_until([&] { return (*tray)->host() == TrayHost::present; }));
    EXPECT_EQ(watcher.properties().at("Id"), "vantrel");
}

// A session bus that is not there yet when the tray is made (the program started before the
// desktop's bus): no indicator is made on a missing bus, and once a bus and a host come, the host
// shows the icon. The process's bus is the test's own: each test runs in a process of its own.
TEST_F(TrayTest, WithoutASessionBusAtTheStartTheIconAppearsOnceABusAndAHostAreThere) {
    // Nothing listens on this path yet. It is handed to the shell below as the first word after
    // the script, which "sh -c" makes available as $0.
    const std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/later-bus";
    // This has to come before the tray is made, because GIO takes the session bus address from the
    // environment when it first connects.
    ASSERT_EQ(::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1), 0);
    auto created = Tray::create(options(), fixed_items(), recorder(), main_);
    ASSERT_TRUE(created) << created.error().chain();
    auto tray = *created;
    ASSERT_TRUE(run_until([&] { return tray->host() == TrayHost::absent; }));

    // The bus, until the peer's input closes; its first line is its address, once it listens.
    test::FakePeer bus({"/bin/sh", "-c",
                        "dbus-daemon --session --nofork --print-address --address=\"unix:path=$0\" & d=$!; read _; "
                        "kill $d; wait $d",
                        socket});
    ASSERT_TRUE(run_until([&] { return bus.saw("unix:"); })) << ::testing::PrintToString(bus.lines());
    {
        // The inner scope ends the watcher while the bus it talks to is still running.
        test::FakePeer watcher({VANTREL_FAKE_TRAY_WATCHER});
        ASSERT_TRUE(run_until([&] { return watcher.saw("properties-read"); }))
            << ::testing::PrintToString(watcher.lines());
        EXPECT_TRUE(run_until([&] { return tray->host() == TrayHost::present; }));
        EXPECT_EQ(watcher.properties().at("Title"), "Vantrel");
    }
    // The bus ends before this process: it must not take the process with it.
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(connection, nullptr);
    // GIO's shared session connection ends the process on close unless told otherwise.
    // g_bus_get_sync returns that same connection with a new reference, so the flag set here holds
    // for its other users too, and only the extra reference is given back below.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    g_object_unref(connection);
    tray.reset();
}

TEST_F(TrayTest, ChoosingAnItemCallsBackWithItsIdAndItemsCanBeReplacedFromAnyThread) {
    auto created = Tray::create(options(), fixed_items(), recorder(), main_);
    ASSERT_TRUE(created);
    auto tray = *created;

    // Looks the item up afresh on each call, because a change of the items can replace the widgets
    // and leave an old pointer dangling. Freeing the list frees only its links; the items stay the
    // menu's. Gives null when no label matches.
    auto find_item = [&](const std::string& text) -> GtkMenuItem* {
        GList* children = gtk_container_get_children(GTK_CONTAINER(tray->menu()));
        GtkMenuItem* found = nullptr;
        for (GList* l = children; l != nullptr; l = l->next)
            if (GTK_IS_MENU_ITEM(l->data) && g_strcmp0(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)), text.c_str()) == 0)
                found = GTK_MENU_ITEM(l->data);
        g_list_free(children);
        return found;
    };
    ASSERT_NE(find_item("Quit"), nullptr);
    // Activation emits its signal before it returns, so chosen_ can be checked without running the
    // loop.
    gtk_menu_item_activate(find_item("Quit"));
    EXPECT_EQ(chosen_, std::vector<std::string>{"vantrel.tray.quit"});

    std::vector<MenuItem> replaced = fixed_items();
    replaced.push_back(MenuItem::line());
    replaced.push_back(MenuItem::entry("vantrel.tray.application.1", "Build_All", false));
    replaced.push_back(MenuItem::entry("vantrel.tray.application.2", "Deploy"));
    std::thread other([&] { ASSERT_TRUE(tray->set_items(replaced)); });
    other.join();
    // The model has the new items as soon as the other thread's call is over. The widgets follow
    // only when the loop runs, which the wait below allows for.
    EXPECT_EQ(tray->items(), replaced);
    ASSERT_TRUE(run_until([&] { return describe_gtk_menu(tray->menu()) == replaced; }))
        << ::testing::PrintToString(describe_gtk_menu(tray->menu()).size());
    // Underscores are shown as they are, not taken as mnemonics.
    ASSERT_NE(find_item("Build_All"), nullptr);
    gtk_menu_item_activate(find_item("Deploy"));
    EXPECT_EQ(chosen_.back(), "vantrel.tray.application.2");

    // A bad model is refused at once and the menu stays as it was.
    auto refused = tray->set_items({MenuItem::entry("a", "A"), MenuItem::entry("a", "B")});
    // Both entries use the id "a", and an id is all that a click reports, so the two could not be
    // told apart.
    EXPECT_FALSE(refused);
    EXPECT_EQ(tray->items(), replaced);
}

// GTK work that other threads ask for runs on the main loop's thread only, whether or not the loop
// runs at that moment; the end of the loop runs what was asked before it and nothing after.
TEST_F(TrayTest, ChangesFromOtherThreadsRunOnTheMainLoopAndEndWithIt) {
    auto created = Tray::create(options(), fixed_items(), recorder(), main_);
    ASSERT_TRUE(created) << created.error().chain();
    auto tray = *created;
    // Kept to tell a rebuild from an untouched menu: a rebuild gives tray->menu() another address.
    GtkMenu* const first_menu = tray->menu();

    auto replaced = fixed_items();
    replaced.push_back(MenuItem::entry("vantrel.tray.application.1", "Deploy"));
    // The thread is joined without running the loop, so its request is still queued when the next
    // two checks look at the widgets.
    std::thread([&] { EXPECT_TRUE(tray->set_items(replaced)); }).join();
    EXPECT_EQ(tray->menu(), first_menu) << "the menu was rebuilt on the calling thread";
    EXPECT_EQ(describe_gtk_menu(tray->menu()), fixed_items());

    // Runs the queued rebuild here on the test's thread, so the widgets catch up with the model
    // without any loop iteration.
    main_->stop_and_drain();
    EXPECT_EQ(describe_gtk_menu(tray->menu()), replaced);

    GtkMenu* const drained_menu = tray->menu();
    std::thread([&] { EXPECT_TRUE(tray->set_items(fixed_items())); }).join();
    // Gives a wrongly queued rebuild the chance to run before the menu is compared. Iterations do
    // not block, and the limit of 100 ends the loop even if some source is always ready.
    for (int round = 0; round < 100 && g_main_context_pending(nullptr); ++round) g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(tray->menu(), drained_menu);
    EXPECT_EQ(tray->items(), fixed_items());  // the model still takes the change
}

// Runs `edit` on another thread, as the tray's updates do, while this thread runs the main loop
// that carries out each step.
template <class Edit>
bool edit_from_another_thread(Edit edit) {
    // Written by the helper thread and polled by this one, so it has to be atomic.
    std::atomic<bool> done = false;
    std::thread other([&] {
        edit();
        done = true;
    });
    // Joining straight away would deadlock: the edit waits for steps that only this thread's loop
    // carries out. The join comes after the loop and before the return, since the thread uses
    // locals of this function by reference.
    const bool finished = test::run_until([&] { return done.load(); });
    other.join();
    return finished;
}

// Four pixels of red, green, blue and alpha, 16 bytes in all: square_icon(200, 255) is the bytes
// 200, 0, 0, 255 four times over.
RgbaIcon square_icon(std::uint8_t red, std::uint8_t alpha) {
    RgbaIcon icon{2, 2, {}};
    for (int i = 0; i < 4; ++i) icon.pixels.insert(icon.pixels.end(), {red, 0, 0, alpha});
    return icon;
}

// The items of the submenu shown at `position` of the tray's menu.
GtkMenu* submenu_at(GtkMenu* menu, int position) {
    // The list is the caller's to free, but its widgets still belong to the menu, so the item
    // stays valid after g_list_free.
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    GtkWidget* item = GTK_WIDGET(g_list_nth_data(children, static_cast<guint>(position)));
    g_list_free(children);
    // Null for a position past the end, where g_list_nth_data finds nothing, and also for an item
    // that has no submenu.
    return item != nullptr ? GTK_MENU(gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) : nullptr;
}

// The pointer is borrowed from the menu and is null past the last item.
GtkWidget* item_at(GtkMenu* menu, int position) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    auto* item = GTK_WIDGET(g_list_nth_data(children, static_cast<guint>(position)));
    g_list_free(children);
    return item;
}

// The submenu `text` after "Show", holding "Build" (with an icon) and "Test" (disabled, without).
struct ToolsSubmenu {
    // These handles keep the pieces reachable for later edits, also while they are in no menu.
    // They stay null if the edit never got as far as making them.
    MenuEditor::NodePtr submenu, build, test;
};
ToolsSubmenu add_tools(Tray& tray, const std::string& text) {
    ToolsSubmenu made;
    // ASSERT macros return without a value and so cannot be used in a function that returns one;
    // callers check the three handles instead.
    EXPECT_TRUE(edit_from_another_thread([&] {
        // A created node is in no menu until it is inserted.
        made.submenu = *tray.create_submenu(text, true);
        made.build = *tray.create_entry({"app.1", "Build", true, square_icon(200, 255)});
        made.test = *tray.create_entry({"app.2", "Test", false, std::nullopt});
        // A null parent means the top menu. Position 1 puts the submenu between "Show" at 0 and
        // "Quit", which moves to 2.
        EXPECT_TRUE(tray.insert(nullptr, *made.submenu, 1));
        EXPECT_TRUE(tray.insert(made.submenu.get(), *made.build, 0));
        EXPECT_TRUE(tray.insert(made.submenu.get(), *made.test, 1));
    }));
    return made;
}

TEST_F(TrayTest, TheMenuIsEditedInPlaceStepByStepFromAnotherThread) {
    auto created = Tray::create(options(), fixed_items(), recorder(), main_);
    ASSERT_TRUE(created) << created.error().chain();
    auto tray = *created;
    GtkMenu* const menu = tray->menu();

    auto [submenu, build, test] = add_tools(*tray, "Tools_1");
    ASSERT_TRUE(submenu && build && test);
    EXPECT_EQ(tray->menu(), menu) << "the menu was rebuilt";
    // A submenu reads back as an entry with an empty id, and its own entries are not listed with
    // the top menu's.
    EXPECT_EQ(describe_gtk_menu(menu), (std::vector<MenuItem>{MenuItem::entry("vantrel.tray.show", "Show"),
                                                              MenuItem::entry("", "Tools_1"),
                                                              MenuItem::entry("vantrel.tray.quit", "Quit")}));
    GtkMenu* const tools = submenu_at(menu, 1);
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(describe_gtk_menu(tools),
              (std::vector<MenuItem>{MenuItem::entry("app.1", "Build"), MenuItem::entry("app.2", "Test", false)}));
    EXPECT_EQ(menu_item_icon(item_at(tools, 0)), square_icon(200, 255));
    EXPECT_EQ(menu_item_icon(item_at(tools, 1)), std::nullopt);

    // Moved, changed in place, and an icon swapped: the same widgets stay.
    GtkWidget* const build_widget = item_at(tools, 0);
    // Build is at 0 and Test at 1. Taking Test out and inserting it at 0 gives Test, Build. The
    // removal has to come first, since a node that is already in a menu is refused.
    ASSERT_TRUE(edit_from_another_thread([&] {
        EXPECT_TRUE(tray->remove(submenu.get(), *test));
        EXPECT_TRUE(tray->insert(submenu.get(), *test, 0));
        EXPECT_TRUE(tray->set_text(*build, "Rebuild"));
        EXPECT_TRUE(tray->set_enabled(*test, true));
        EXPECT_TRUE(tray->set_icon(*test, square_icon(10, 128)));
        EXPECT_TRUE(tray->set_icon(*build, std::nullopt));
        EXPECT_TRUE(tray->set_text(*submenu, "Tools"));
    }));
    EXPECT_EQ(describe_gtk_menu(tools),
              (std::vector<MenuItem>{MenuItem::entry("app.2", "Test"), MenuItem::entry("app.1", "Rebuild")}));
    // The same widget as before the edits, now at position 1: a new text and a new place do not
    // replace it.
    EXPECT_EQ(item_at(tools, 1), build_widget);
    EXPECT_EQ(menu_item_icon(item_at(tools, 0)), square_icon(10, 128));
    EXPECT_EQ(menu_item_icon(item_at(tools, 1)), std::nullopt);
    EXPECT_EQ(describe_gtk_menu(menu).at(1).text, "Tools");
    // Only the text became "Rebuild"; the id is fixed when the entry is made, so the click still
    // reports "app.1".
    gtk_menu_item_activate(GTK_MENU_ITEM(item_at(tools, 1)));
    EXPECT_EQ(chosen_, std::vector<std::string>{"app.1"});

    // Steps that do not fit the menu are refused and change nothing.
    ASSERT_TRUE(edit_from_another_thread([&] {
        EXPECT_FALSE(tray->insert(submenu.get(), *test, 0));       // in the submenu already
        EXPECT_FALSE(tray->remove(nullptr, *test));                 // not in the top menu
        EXPECT_FALSE(tray->insert(build.get(), *submenu, 0));      // an entry has no submenu
        EXPECT_FALSE(tray->set_icon(*submenu, square_icon(1, 1)));  // a submenu shows no icon
        // A 2 by 2 icon needs 16 bytes and this one has 3, so the entry is refused before it
        // exists.
        EXPECT_FALSE(tray->create_entry({"app.3", "Odd", true, RgbaIcon{2, 2, {1, 2, 3}}}));
        // The one valid step of this block. It also shows that the refused ones left the submenu
        // where it was, in the top menu.
        EXPECT_TRUE(tray->remove(nullptr, *submenu));
    }));
    EXPECT_EQ(describe_gtk_menu(menu), fixed_items());
    // Out of the menu, the submenu keeps both of its entries.
    EXPECT_EQ(describe_gtk_menu(tools).size(), 2u);
}

TEST_F(TrayTest, TheHostShowsSubmenusWithTheirIconsAndTheirEntriesClicks) {
    test::FakePeer watcher({VANTREL_FAKE_TRAY_WATCHER});
    ASSERT_TRUE(run_until([&] { return watcher.saw("ready"); }));
    auto created = Tray::create(options(), fixed_items(), recorder(), main_);
    ASSERT_TRUE(created);
    auto tray = *created;
    ASSERT_TRUE(run_until([&] { return watcher.saw("properties-read"); }));

    auto [submenu, build, test] = add_tools(*tray, "Tools");
    ASSERT_TRUE(submenu && build && test);

    // "menu-child <parent> <id> <state> <icon> <label>" without the bus ids.
    auto children = [&] {
        // Comparing rfind from position 0 with 0 is a test for the prefix, so lines of other kinds
        // are dropped.
        std::vector<std::string> out;
        for (const auto& line : test::host_menu_lines(watcher))
            if (line.rfind("menu-child ", 0) == 0) out.push_back(line);
        return out;
    };
    // The line without "menu-child <parent> <id> ", and the id alone.
    auto after_ids = [](const std::string& line) { return line.substr(line.find(' ', line.find(' ', 11) + 1) + 1); };
    // "menu-child " is 11 characters long, so the parent's id starts at index 11. In "menu-child 3
    // 7 enabled icon Build" the space after "3" is at 12, the id starts at 13 and ends before the
    // space at 14, which gives "7"; after_ids goes on from 15 with "enabled icon Build".
    auto id_of = [](const std::string& line) {
        const auto start = line.find(' ', 11) + 1;
        return line.substr(start, line.find(' ', start) - start);
    };
    std::vector<std::string> shown;
    const std::vector<std::string> expected{"enabled icon Build", "disabled no-icon Test"};
    // The host may see the submenu before it is complete, so the menu is read again until both
    // entries are there.
    ASSERT_TRUE(run_until([&] {
        shown = children();
        std::vector<std::string> entries;
        for (const auto& line : shown) entries.push_back(after_ids(line));
        return entries == expected;
    })) << ::testing::PrintToString(shown);
    const auto build_id = id_of(shown.at(0));
    watcher.send("click " + build_id);
    ASSERT_TRUE(run_until([&] { return !chosen_.empty(); }));
    EXPECT_EQ(chosen_, std::vector<std::string>{"app.1"});
}

TEST_F(TrayTest, ANewImageGetsANewFileAndTheOldOneGoes) {
    auto created = Tray::create(options(), fixed_items(), recorder(), main_);
    ASSERT_TRUE(created);
    auto tray = *created;
    const auto first = tray->icon_file();
    ASSERT_TRUE(fs::exists(first));
    ASSERT_TRUE(tray->set_icon(sample_png(32)));
    const auto second = tray->icon_file();
    // The host is given the icon by file name, so a new image needs a new name to be seen as a
    // change.
    EXPECT_NE(second, first);
    EXPECT_TRUE(fs::exists(second));
    // The old file goes only as the loop runs, not within set_icon, hence the wait.
    EXPECT_TRUE(run_until([&] { return !fs::exists(first); }));
    tray.reset();
    // The result holds a second shared pointer to the tray, so the reset above is not enough to
    // end it. No loop runs before the next check: the file has to go with the tray itself.
    created = {};
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(TrayTest, TheTrayImageIsWhitenedKeepingItsAlpha) {
    auto png = sample_png(8);
    auto white = whitened_png(png);
    ASSERT_TRUE(white) << white.error().message;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    ASSERT_TRUE(gdk_pixbuf_loader_write(loader, white->data(), white->size(), nullptr));
    // Closing finishes the decoding and reports a truncated image, so the pixels are read only
    // after it.
    ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
    // The pixbuf belongs to the loader, which therefore is released only after the last pixel has
    // been read.
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    ASSERT_EQ(gdk_pixbuf_get_n_channels(pixbuf), 4);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    // Rows may be padded beyond their 8 * 4 = 32 bytes, so a row is reached by the stride and not
    // by the width.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const guchar* p = pixels + y * stride + x * 4;
            // The AND of the three colours is 255 only when each of them is: 255 & 255 & 254 would
            // give 254.
            EXPECT_EQ(p[0] & p[1] & p[2], 255) << x << "," << y;
            // The sample's upper four rows are fully transparent and the lower four opaque. The
            // transparent ones must turn white as well, with their alpha still 0.
            EXPECT_EQ(p[3], y < 4 ? 0 : 255) << x << "," << y;
        }
    g_object_unref(loader);

    // Bytes that are no image give an error, not an empty picture.
    EXPECT_FALSE(whitened_png({'n', 'o', 't'}));
}

}  // namespace
}  // namespace vantrel::shell::desktop
