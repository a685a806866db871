// The checks of an application's tray items: ids, labels after trimming, and the list's size.
#include "sdk/tray/tray_item_checks.h"

#include <gtest/gtest.h>

namespace vantrel::sdk::tray {
namespace {

// Folds success and refusal into one text, so that a table can hold either in the same column.
std::string outcome(const std::vector<ApplicationTrayItem>& items) {
    auto checked = check_tray_items(items);
    return checked ? "ok" : checked.error().message;
}

// The ids are id0, id1 and so on, all distinct and valid, so that nothing but the length of the
// list can be refused.
std::vector<ApplicationTrayItem> items_with_ids(std::size_t count) {
    std::vector<ApplicationTrayItem> items;
    for (std::size_t i = 0; i < count; ++i) items.push_back({"id" + std::to_string(i), "Label", true, {}});
    return items;
}

TEST(TrayItemChecks, IdsHoldOneTo128BytesWithoutControlCharactersAndDoNotRepeat) {
    struct Case {
        std::string id;
        std::string outcome;
    };
    // Length is counted in bytes, not characters: 127 letters and one two-byte "é" make 129 and
    // are refused. Control characters are recognised as code points, so C2 85 is refused while C2
    // A0, with the same lead byte, passes. The NUL case gives its length of 4 because a plain
    // literal would end at the NUL.
    const std::vector<Case> cases = {
        {"a", "ok"},
        {std::string(128, 'x'), "ok"},
        {" spaced ", "ok"},                       // used as given
        {"\xc3\xa9t\xc3\xa9", "ok"},             // "été"
        {"\xc2\xa0", "ok"},                      // no-break space: white space, no control
        {"", "invalid tray item id: "},
        {std::string(129, 'x'), "invalid tray item id: " + std::string(129, 'x')},
        {std::string(127, 'x') + "\xc3\xa9", "invalid tray item id: " + std::string(127, 'x') + "\xc3\xa9"},
        {"a\tb", "invalid tray item id: a\tb"},
        {"line\n", "invalid tray item id: line\n"},
        {std::string("nul\0", 4), "invalid tray item id: " + std::string("nul\0", 4)},
        {"del\x7f", "invalid tray item id: del\x7f"},
        {"nel\xc2\x85", "invalid tray item id: nel\xc2\x85"},   // U+0085
        {"apc\xc2\x9f", "invalid tray item id: apc\xc2\x9f"},   // U+009F
    };
    // PrintToString escapes the control bytes, which would garble the failure message if written
    // raw.
    for (const Case& c : cases) EXPECT_EQ(outcome({{c.id, "Label", true, {}}}), c.outcome) << ::testing::PrintToString(c.id);

    EXPECT_EQ(outcome({{"A", "One", true, {}}, {"a", "Two", true, {}}}), "ok");
    // The repeated ids have another item between them, so comparing neighbours alone would not
    // find them.
    EXPECT_EQ(outcome({{"a", "One", true, {}}, {"b", "Two", true, {}}, {"a", "Three", true, {}}}),
              "duplicate tray item id: a");
    // Ids are compared untrimmed, so a leading space makes a different id.
    EXPECT_EQ(outcome({{" a", "One", true, {}}, {"a", "Two", true, {}}}), "ok");
}

TEST(TrayItemChecks, LabelsHoldOneTo128BytesOnceUnicodeWhiteSpaceIsTrimmed) {
    const std::string ideographic_space = "\xe3\x80\x80";  // U+3000
    const std::string no_break_space = "\xc2\xa0";        // U+00A0
    // The same message covers both ends of the range, so the empty and blank labels below expect
    // it too.
    const std::string too_long = "tray item x label must contain between 1 and 128 bytes";
    struct Case {
        std::string label;
        std::string outcome;
    };
    // The limit applies to what trimming leaves: 3 + 128 + 2 + 1 = 134 bytes pass because 128
    // remain, and 64 + 128 + 64 = 256 do as well. A label of white space alone trims to nothing
    // and is refused.
    const std::vector<Case> cases = {
        {"Build", "ok"},
        {"  Build \t\n", "ok"},
        {ideographic_space + std::string(128, 'b') + no_break_space + " ", "ok"},
        {std::string(64, ' ') + std::string(128, 'b') + std::string(64, ' '), "ok"},
        {std::string(129, 'b'), too_long},
        {"", too_long},
        {"   ", too_long},
        {ideographic_space + "\t" + no_break_space + "\xe2\x80\xa8", too_long},  // U+2028 too
    };
    for (const Case& c : cases) EXPECT_EQ(outcome({{"x", c.label, true, {}}}), c.outcome) << c.label;
}

TEST(TrayItemChecks, AListHoldsAtMost256ItemsAndTheFirstFaultInListOrderIsNamed) {
    EXPECT_EQ(outcome(items_with_ids(256)), "ok");
    EXPECT_EQ(outcome(items_with_ids(257)), "an application cannot register more than 256 tray items");
    // An empty list is valid; it is how an application withdraws its submenu.
    EXPECT_EQ(outcome({}), "ok");

    // Ids and labels are checked item by item.
    EXPECT_EQ(outcome({{"one", " ", true, {}}, {"two\t", "Two", true, {}}}),
              "tray item one label must contain between 1 and 128 bytes");
    // Within one item the id is checked before the label.
    EXPECT_EQ(outcome({{"one\t", " ", true, {}}, {"two", " ", true, {}}}), "invalid tray item id: one\t");
    // The repeated id is named although the same item's label is blank as well, so that check also
    // comes before the label's.
    EXPECT_EQ(outcome({{"one", "One", true, {}}, {"one", " ", true, {}}}), "duplicate tray item id: one");
}

}  // namespace
}  // namespace vantrel::sdk::tray
