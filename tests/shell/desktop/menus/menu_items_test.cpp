/*
 * Pins down which menus check_menu_items accepts, and the exact message for each kind of entry it
 * refuses.
 */
#include "shell/desktop/menus/menu_items.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::shell::desktop {
namespace {

TEST(MenuItems, AcceptsEntriesWithIdsOfTheirOwnAndAnyNumberOfSeparators) {
    // The two separators stand side by side and do not count as a repeated id; a disabled entry is
    // as valid as an enabled one.
    const std::vector<MenuItem> items{MenuItem::entry("vantrel.tray.show", "Show"), MenuItem::line(),
                                      MenuItem::line(), MenuItem::entry("vantrel.tray.quit", "Quit", false)};
    EXPECT_TRUE(check_menu_items(items));
    EXPECT_TRUE(check_menu_items({}));
}

TEST(MenuItems, RefusesEntriesWithoutIdOrTextAndRepeatedIds) {
    struct Case {
        std::vector<MenuItem> items;
        const char* expected;
    };
    // Positions count from 0. An entry without an id is named by its position, the others by their
    // id.
    const Case cases[] = {
        {{MenuItem::entry("", "Show")}, "menu item 0 has no id"},
        {{MenuItem::entry("a", "A"), MenuItem::entry("b", "")}, "menu item b has no text"},
        {{MenuItem::entry("a", "A"), MenuItem::line(), MenuItem::entry("a", "Again")}, "menu item id a is used twice"},
    };
    for (const auto& c : cases) {
        auto result = check_menu_items(c.items);
        ASSERT_FALSE(result) << c.expected;
        EXPECT_EQ(result.error().message, c.expected);
    }
}

}  // namespace
}  // namespace vantrel::shell::desktop
