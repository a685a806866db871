// The start of a status indicator while GIO's thread pool is busy, as on a loaded machine: the
// library's name watch gets its bus, asks who owns the host's name and has the answer long before
// the library's own request for the bus comes back. A plainly made indicator then asks GIO for a
// proxy of the host on no connection (a GLib critical) and never reaches the host.
#include "shell/desktop/tray/status_indicator.h"

#include <ostream>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "desktop_fixture.h"
#include "fake_peer.h"
#include "glib_messages.h"
#include "host_menu.h"
#include "fakes/busy_gio_pool.h"

namespace vantrel::shell::desktop {
namespace {

class StatusIndicatorTest : public test::DesktopTest {
protected:
    void SetUp() override {
        // The program has its session bus before it makes an indicator (the tray waits for it).
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        ASSERT_NE(bus_, nullptr);
        menu_ = new_menu("Quit");
    }
    void TearDown() override {
        indicator_.reset();
        if (menu_ != nullptr) g_object_unref(menu_);
        if (bus_ != nullptr) g_object_unref(bus_);
    }

    // A menu of one entry, with a reference of the caller's.
    static GtkWidget* new_menu(const char* label) {
        GtkWidget* menu = gtk_menu_new();
        g_object_ref_sink(menu);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_label(label));
        gtk_widget_show_all(menu);
        return menu;
    }

    // Makes the indicator as the tray does: its menu once it has started, and a new one each time
    // its start is lost.
    void make() {
        StatusIndicator::Events events{
            .started =
                [this] {
                    app_indicator_set_menu(indicator_->get(), GTK_MENU(menu_));
                    app_indicator_set_status(indicator_->get(), APP_INDICATOR_STATUS_ACTIVE);
                },
            .start_lost = [this] { StatusIndicator::drop(std::move(indicator_), [this] { make(); }); },
            .host = [this](bool reached) { reached_ = reached; },
        };
        auto made = StatusIndicator::make("status-indicator-test", "", "/tmp", std::move(events));
        ASSERT_TRUE(made) << made.error().message;
        indicator_ = std::move(*made);
    }

    GDBusConnection* bus_ = nullptr;
    GtkWidget* menu_ = nullptr;
    StatusIndicator::Ptr indicator_;
    bool reached_ = false;
};

TEST_F(StatusIndicatorTest, ABusyThreadPoolAtTheStartNeitherMisfiresNorKeepsTheHostAway) {
    test::FakePeer watcher({VANTREL_FAKE_TRAY_WATCHER});
    ASSERT_TRUE(run_until([&] { return watcher.saw("ready"); }));
    test::GlibMessages messages;
    {
        fakes::BusyGioPool pool;
        make();
        pool.release_after_the_waiting_tasks();
        ASSERT_TRUE(run_until([&] { return watcher.saw("properties-read"); }))
            << ::testing::PrintToString(watcher.lines()) << ::testing::PrintToString(messages.lines());
    }
    EXPECT_TRUE(run_until([&] { return reached_; }));
    EXPECT_EQ(watcher.properties().at("Id"), "status-indicator-test");

    // A new menu reaches the host too, whichever indicator made before took the first one.
    GtkWidget* next = new_menu("Show");
    app_indicator_set_menu(indicator_->get(), GTK_MENU(next));
    g_object_unref(menu_);
    menu_ = next;
    test::HostMenu menu;
    EXPECT_TRUE(run_until([&] {
        return (menu = test::read_host_menu(watcher)).entries == std::vector<std::string>{"enabled standard Show"};
    })) << ::testing::PrintToString(menu.entries);
    EXPECT_EQ(messages.lines(), std::vector<std::string>{});
}

// Dropped, the indicator leaves the bus at once and goes once the library has let go of it (at
// once when it holds nothing), without a word: while the library still starts it, and once it has
// its menu and has reached the host.
struct DropCase {
    const char* name;
    bool reach_the_host_first;
};

void PrintTo(const DropCase& row, std::ostream* out) { *out << row.name; }

class StatusIndicatorDrop : public StatusIndicatorTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(StatusIndicatorDrop, ItGoesQuietlyOnceTheLibraryHasLetGoOfIt) {
    test::FakePeer watcher({VANTREL_FAKE_TRAY_WATCHER});
    ASSERT_TRUE(run_until([&] { return watcher.saw("ready"); }));
    test::GlibMessages messages;
    make();
    if (GetParam().reach_the_host_first) {
        ASSERT_TRUE(run_until([&] { return reached_; }));
    }
    bool gone = false;
    StatusIndicator::drop(std::move(indicator_), [&] { gone = true; });
    EXPECT_TRUE(run_until([&] { return gone; }));
    EXPECT_EQ(messages.lines(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Moments, StatusIndicatorDrop,
                         ::testing::Values(DropCase{"WhileTheLibraryStartsIt", false},
                                           DropCase{"OnceItHasReachedTheHost", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::shell::desktop
