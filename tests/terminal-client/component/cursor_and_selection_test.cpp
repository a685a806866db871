// Arrow keys, Ctrl+A, the mouse, Tab and BackTab.
#include <gtest/gtest.h>

#include <vector>

#include "component/cursor_moves.h"
#include "component/field_navigation.h"
#include "component/mouse.h"
#include "terminal-client/screen_test_support.h"

namespace tuiostrel {
namespace {

using nlohmann::json;
using testing::field;

AppKeyEvent arrow(std::uint8_t modifiers = 0) {
    AppKeyEvent key;
    key.code.kind = AppKeyCodeKind::Right;
    key.modifiers.bits = modifiers;
    return key;
}

class CursorTest : public ::testing::Test {
protected:
    CursorTest() { t.app.reply = json{{"width", 80}, {"height", 24}, {"errLin", 22}}; }
    void move(int dx, int dy, std::uint8_t modifiers = 0) {
        auto moved = move_cursor(t.app, dx, dy, arrow(modifiers));
        ASSERT_TRUE(moved) << moved.error().message;
    }
    testing::TestApp t;
    App& app = t.app;
};

TEST_F(CursorTest, PlainMovesWrapAroundTheScreen) {
    struct Case {
        Position from;
        int dx, dy;
        Position to;
    };
    const std::vector<Case> cases = {
        {{10, 10}, 1, 0, {11, 10}},
        {{10, 10}, 0, -1, {10, 9}},
        {{10, 21}, 0, 1, {10, 1}},   // down from the row above the message line goes to row 1
        {{10, 1}, 0, -1, {10, 24}},  // up from row 1 goes to the last row
        {{80, 5}, 1, 0, {1, 6}},
        {{80, 24}, 1, 0, {1, 1}},
        {{1, 5}, -1, 0, {80, 4}},
        {{1, 1}, -1, 0, {80, 24}},
        {{10, 22}, 1, 0, {11, 1}},   // on the message line a step first puts the row to 1
        {{10, 22}, -1, 0, {9, 1}},
        {{10, 23}, 0, 0, {10, 23}},  // below the message line the row stays
        {{10, 23}, 0, 1, {10, 23}},
        {{0, 0}, 0, 0, {80, 23}},    // row 0 wraps to the last row, then column 0 wraps left a row up
    };
    for (const auto& c : cases) {
        app.cursor = c.from;
        move(c.dx, c.dy);
        EXPECT_EQ(app.cursor, c.to) << "from " << c.from.x << "," << c.from.y << " by " << c.dx << "," << c.dy;
        EXPECT_FALSE(app.selection_anchor);
    }
}

TEST_F(CursorTest, ControlMovesTheWholeSelectionWhileItStaysInside) {
    app.cursor = {5, 5};
    move(1, 0, CONTROL);  // starts a selection at the cursor
    EXPECT_EQ(app.selection_anchor, (Position{5, 5}));
    EXPECT_EQ(app.selection_end, (Position{5, 5}));

    app.selection_end = Position{78, 20};
    move(1, 1, CONTROL | SHIFT);
    EXPECT_EQ(app.selection_anchor, (Position{6, 6}));
    EXPECT_EQ(app.selection_end, (Position{79, 21}));
    move(1, 0, CONTROL);  // the end would reach column 80 = width
    EXPECT_EQ(app.selection_end, (Position{79, 21}));
    move(0, 1, CONTROL);  // the end would reach row 22 = errLin
    EXPECT_EQ(app.selection_anchor, (Position{6, 6}));
    EXPECT_EQ(app.cursor, (Position{5, 5}));
}

TEST_F(CursorTest, ShiftMovesTheEndCornerOnly) {
    app.cursor = {1, 3};
    move(1, 0, SHIFT);
    EXPECT_EQ(app.selection_anchor, (Position{1, 3}));
    EXPECT_EQ(app.selection_end, (Position{1, 3}));

    app.selection_end = Position{40, 10};
    move(1, 1, SHIFT);
    EXPECT_EQ(app.selection_end, (Position{41, 11}));
    EXPECT_EQ(app.selection_anchor, (Position{1, 3}));
    // The anchor in column 1 stops a step left, however far right the end corner is.
    move(-1, 0, SHIFT);
    EXPECT_EQ(app.selection_end, (Position{41, 11}));
    EXPECT_EQ(app.cursor, (Position{1, 3}));
}

TEST_F(CursorTest, ShiftAfterADragWithoutPressStartsANewSelection) {
    app.cursor = {7, 7};
    app.selection_end = Position{9, 9};
    move(1, 0, SHIFT);
    EXPECT_EQ(app.selection_anchor, (Position{7, 7}));
    EXPECT_EQ(app.selection_end, (Position{7, 7}));
}

TEST_F(CursorTest, OtherModifiersDoNothing) {
    app.cursor = {5, 5};
    move(1, 0, ALT);
    move(1, 0, SUPER | ALT);
    EXPECT_EQ(app.cursor, (Position{5, 5}));
    EXPECT_FALSE(app.selection_anchor);
}

TEST_F(CursorTest, MissingBoundsAreAnErrorAndChangeNothing) {
    app.cursor = {5, 5};
    for (const char* key : {"width", "height", "errLin"}) {
        json reply = {{"width", 80}, {"height", 24}, {"errLin", 22}};
        reply.erase(key);
        app.reply = reply;
        auto moved = move_cursor(app, 1, 0, arrow());
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().message, std::string(key) + " not present");
        EXPECT_EQ(app.cursor, (Position{5, 5}));
    }
}

TEST_F(CursorTest, SelectAllSpansTheScreenBelowTheEdges) {
    app.cursor = {3, 3};
    ASSERT_TRUE(select_all(app));
    EXPECT_EQ(app.selection_anchor, (Position{1, 1}));
    EXPECT_EQ(app.selection_end, (Position{79, 23}));
    EXPECT_EQ(app.cursor, (Position{3, 3}));

    app.reply["height"] = -1;
    app.selection_anchor.reset();
    auto refused = select_all(app);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "height is not a non-negative integer");
    EXPECT_FALSE(app.selection_anchor);
}

term::MouseEvent mouse(term::MouseEventKindTag tag, std::uint16_t column, std::uint16_t row) {
    term::MouseEvent event;
    event.kind.tag = tag;
    event.column = column;
    event.row = row;
    return event;
}

TEST(Mouse, PressDragAndRelease) {
    using enum term::MouseEventKindTag;
    testing::TestApp t;
    App& app = t.app;

    // A click leaves no selection but moves the cursor.
    handle_mouse(app, mouse(Down, 4, 6));
    EXPECT_EQ(app.cursor, (Position{4, 6}));
    handle_mouse(app, mouse(Up, 4, 6));
    EXPECT_FALSE(app.selection_anchor);
    EXPECT_FALSE(app.selection_end);

    // A drag straight down is dropped on release too: rows are not compared.
    handle_mouse(app, mouse(Down, 4, 6));
    handle_mouse(app, mouse(Drag, 4, 9));
    handle_mouse(app, mouse(Up, 4, 9));
    EXPECT_FALSE(app.selection_anchor);

    handle_mouse(app, mouse(Down, 4, 6));
    handle_mouse(app, mouse(Drag, 10, 9));
    handle_mouse(app, mouse(Moved, 30, 30));
    handle_mouse(app, mouse(ScrollDown, 30, 30));
    handle_mouse(app, mouse(Up, 10, 9));
    EXPECT_EQ(app.selection_anchor, (Position{4, 6}));
    EXPECT_EQ(app.selection_end, (Position{10, 9}));
    EXPECT_EQ(app.cursor, (Position{4, 6}));

    // A drag without a press sets the end alone; a release then does nothing.
    app.selection_anchor.reset();
    app.selection_end.reset();
    handle_mouse(app, mouse(Drag, 2, 2));
    handle_mouse(app, mouse(Up, 2, 2));
    EXPECT_FALSE(app.selection_anchor);
    EXPECT_EQ(app.selection_end, (Position{2, 2}));
}

class Navigation : public ::testing::Test {
protected:
    Navigation() {
        // List order differs from reply order on purpose: the search follows `index`.
        app.fields = {
            field("a", 10, 2, 5, "     ", 0),
            field("p", 10, 3, 5, "     ", 1),
            field("c", 10, 5, 5, "     ", 3),
            field("b", 10, 4, 5, "     ", 2),
        };
        app.fields[1].flags.bits = PROTECTED;
    }
    testing::TestApp t;
    App& app = t.app;
};

TEST_F(Navigation, TabGoesToTheNextEnterableFieldRoundTheScreen) {
    struct Case {
        Position from;
        Position to;
    };
    const std::vector<Case> cases = {
        {{12, 2}, {10, 5}},  // from a (index 0): the first in list order with a greater index is c
        {{10, 3}, {10, 5}},  // from the protected field
        {{14, 5}, {10, 2}},  // from the last one: round to the first enterable
        {{40, 20}, {10, 2}}, // under no field
    };
    for (const auto& c : cases) {
        app.cursor = c.from;
        next_field(app);
        EXPECT_EQ(app.cursor, c.to) << c.from.x << "," << c.from.y;
    }
}

TEST_F(Navigation, BackTabGoesToThePreviousEnterableField) {
    struct Case {
        Position from;
        Position to;
    };
    const std::vector<Case> cases = {
        {{10, 4}, {10, 2}},  // from b (index 2): the last with a smaller index that is not protected
        {{10, 2}, {10, 4}},  // from the first: round to the last enterable in list order
        {{40, 20}, {10, 4}},
    };
    for (const auto& c : cases) {
        app.cursor = c.from;
        previous_field(app);
        EXPECT_EQ(app.cursor, c.to) << c.from.x << "," << c.from.y;
    }
}

TEST_F(Navigation, AllProtectedLeavesTheCursor) {
    for (auto& f : app.fields) f.flags.bits = PROTECTED;
    app.cursor = {12, 2};
    next_field(app);
    EXPECT_EQ(app.cursor, (Position{12, 2}));
    previous_field(app);
    EXPECT_EQ(app.cursor, (Position{12, 2}));
}

}  // namespace
}  // namespace tuiostrel
