// Pasting text into the fields from the cursor on.
#include <gtest/gtest.h>

#include "component/paste.h"
#include "terminal-client/screen_test_support.h"

namespace tuiostrel {
namespace {

using testing::field;

class Paste : public ::testing::Test {
protected:
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& f : app.fields) out.push_back(f.text);
        return out;
    }
    testing::TestApp t;
    App& app = t.app;
};

TEST_F(Paste, LinesGoDownTheScreen) {
    app.fields = {
        field("left6", 2, 6, 4, "....", 0),   // left of the cursor column: not a candidate
        field("row5", 10, 5, 4, "....", 1),
        field("hidden6", 10, 6, 4, "....", 2),
        field("row6", 20, 6, 4, "....", 3),
    };
    app.fields[2].attribute = "27";
    app.cursor = {10, 5};
    paste_text(app, "ab\ncd");
    EXPECT_EQ(texts(), (std::vector<std::string>{"....", "ab..", "....", "cd.."}));
    EXPECT_EQ(app.cursor, (Position{10, 5}));
    EXPECT_TRUE(t.posted().empty());
}

TEST_F(Paste, StartsAtTheCursorInAWrappedField) {
    // Columns 77 to 80 of row 5, then 1 to 6 of row 6.
    app.fields = {field("w", 77, 5, 10, "0123456789", 0, 80)};
    app.cursor = {3, 6};
    paste_text(app, "xy");
    EXPECT_EQ(app.fields[0].text, "012345xy89");
}

TEST_F(Paste, ALongLineContinuesInTheNextFieldThenTheNextRow) {
    app.fields = {
        field("a", 10, 5, 3, "...", 0),
        field("b", 15, 5, 4, "....", 1),
        field("c", 10, 6, 5, ".....", 2),
    };
    app.cursor = {10, 5};
    // "abc" fills a; the blanks before "defg" are dropped; "defg" fills b; "hi" goes to row 6.
    paste_text(app, "abc  defghi");
    EXPECT_EQ(texts(), (std::vector<std::string>{"abc", "defg", "hi..."}));
}

TEST_F(Paste, BlankChunksAreSkippedAndTrailingBlanksKept) {
    app.fields = {
        field("a", 10, 5, 3, "...", 0),
        field("b", 15, 5, 6, "......", 1),
    };
    app.cursor = {10, 5};
    // The first chunk is all blanks: a stays and b gets the whole line, cut of its trailing blank
    // only (it ends with a space).
    paste_text(app, "   xy ");
    EXPECT_EQ(texts(), (std::vector<std::string>{"...", "   xy."}));

    app.fields = {field("a", 10, 5, 6, "......", 0)};
    paste_text(app, "  xy  ");  // ends with a space: only the trailing blanks go
    EXPECT_EQ(app.fields[0].text, "  xy..");
    paste_text(app, " xy\t");  // otherwise both ends
    EXPECT_EQ(app.fields[0].text, "xyxy..");
}

TEST_F(Paste, WritesProtectedFieldsAsTheyAreAndKeepsLengths) {
    app.fields = {field("p", 10, 5, 3, "...", 0)};
    app.fields[0].flags.bits = PROTECTED | UPPER_CASE;
    app.cursor = {11, 5};
    paste_text(app, "xy");
    EXPECT_EQ(app.fields[0].text, ".xy");
    // The cursor in the last cell leaves room 1.
    app.cursor = {12, 5};
    paste_text(app, "\u00e9z");
    EXPECT_EQ(app.fields[0].text, ".x\u00e9");
}

TEST_F(Paste, EmptyLinesAndLinesWithoutFieldsAreDropped) {
    app.fields = {field("a", 10, 5, 3, "...", 0), field("c", 10, 8, 3, "...", 1)};
    app.cursor = {10, 5};
    paste_text(app, "\n\nno field here\nok\n");
    // Row 5 gets "", row 6 "", row 7 has no field, row 8 gets "ok".
    EXPECT_EQ(texts(), (std::vector<std::string>{"...", "ok."}));
    paste_text(app, "");
    EXPECT_EQ(texts(), (std::vector<std::string>{"...", "ok."}));
}

}  // namespace
}  // namespace tuiostrel
