/*
 * Pops up a menu over a test window and ends it by choosing an item or by cancelling; a model with
 * a repeated id is refused instead. popup_menu_at_pointer returns only whether it accepted the
 * request, so the tests reach the menu itself through open_popup_menu. The result comes through a
 * callback that fills a local Answer, and the tests run the main loop until it has.
 */
#include "shell/desktop/menus/popup_menu.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_fixture.h"
#include "shell/desktop/menus/gtk_menu.h"

namespace vantrel::shell::desktop {
namespace {

class PopupMenuTest : public test::DesktopTest {
protected:
    void SetUp() override {
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window_), 300, 200);
        gtk_widget_show_all(window_);
    }
    void TearDown() override { gtk_widget_destroy(window_); }

    // Covers enabled entries, a separator and a disabled entry. Ids differ from labels in case, so
    // answering "Inspect" instead of "inspect" would be caught.
    const std::vector<MenuItem> items_{MenuItem::entry("copy", "Copy"), MenuItem::line(),
                                       MenuItem::entry("paste", "Paste", false), MenuItem::entry("inspect", "Inspect")};

    // `chosen` is empty both before an answer and after a dismissal, so `called` is what tells the
    // two apart.
    struct Answer {
        bool called = false;
        int calls = 0;
        std::optional<std::string> chosen;
    };
    OnPopupClosed recorder(Answer& answer) {
        // Holds the Answer by reference, so the Answer has to outlive the open menu.
        return [&answer](std::optional<std::string> chosen) {
            answer.called = true;
            ++answer.calls;
            answer.chosen = std::move(chosen);
        };
    }

    static GtkWidget* item_labelled(GtkMenu* menu, const char* text) {
        // The list is freed below while the items stay the menu's own, so the result is valid only
        // as long as the menu.
        GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
        GtkWidget* found = nullptr;
        // g_strcmp0 accepts null, so an item without a label is passed over and does not crash the
        // search.
        for (GList* l = children; l != nullptr; l = l->next)
            if (GTK_IS_MENU_ITEM(l->data) && g_strcmp0(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)), text) == 0)
                found = GTK_WIDGET(l->data);
        g_list_free(children);
        return found;
    }

    GtkWidget* window_ = nullptr;
};

TEST_F(PopupMenuTest, ShowsTheItemsAndAnswersWithTheChosenId) {
    Answer answer;
    ASSERT_TRUE(popup_menu_at_pointer(window_, items_, nullptr, recorder(answer)));
    GtkMenu* menu = open_popup_menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(menu)));
    // Reads the GTK widgets back into items, so order, ids, the separator and the disabled state
    // are compared in one step.
    EXPECT_EQ(describe_gtk_menu(menu), items_);
    EXPECT_FALSE(gtk_widget_get_sensitive(item_labelled(menu, "Paste")));

    // TRUE makes GTK close the menu along with the activation, so the choice and the closing both
    // happen here and must still give one answer.
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), item_labelled(menu, "Inspect"), TRUE);
    ASSERT_TRUE(run_until([&] { return answer.called; }));
    EXPECT_EQ(answer.chosen, std::optional<std::string>("inspect"));
    EXPECT_EQ(open_popup_menu(), nullptr);
    // Exactly one answer, also after the loop has run on.
    run_until([] { return false; }, std::chrono::milliseconds(0));
    EXPECT_EQ(answer.calls, 1);
}

TEST_F(PopupMenuTest, ADismissedMenuAnswersWithNothing) {
    Answer answer;
    ASSERT_TRUE(popup_menu_at_pointer(window_, items_, nullptr, recorder(answer)));
    GtkMenu* menu = open_popup_menu();
    ASSERT_NE(menu, nullptr);
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    ASSERT_TRUE(run_until([&] { return answer.called; }));
    // Being dismissed is reported as a call with no id, not by staying silent.
    EXPECT_EQ(answer.chosen, std::nullopt);
    EXPECT_EQ(answer.calls, 1);
}

TEST_F(PopupMenuTest, RefusesABadModelWithoutShowingAnything) {
    Answer answer;
    // The labels differ but the id is shared, and since the id alone is the answer, a choice
    // between the two could not be told apart.
    const std::vector<MenuItem> bad{MenuItem::entry("same", "A"), MenuItem::entry("same", "B")};
    EXPECT_FALSE(popup_menu_at_pointer(window_, bad, nullptr, recorder(answer)));
    EXPECT_EQ(open_popup_menu(), nullptr);
    // A refusal is told by the return value only; the callback is not called as well.
    EXPECT_FALSE(answer.called);
}

}  // namespace
}  // namespace vantrel::shell::desktop
