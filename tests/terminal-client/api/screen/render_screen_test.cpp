// One frame drawn from a stored screen reply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/screen/render_screen.h"
#include "api/screen/reply_values.h"
#include "ffw/palette.h"
#include "terminal-client/screen_test_support.h"

namespace tuiostrel {
namespace {

using nlohmann::json;
using namespace palette;
using testing::row_text;

// Renders stored replies with render_screen and checks the cells as well as what drawing changes
// in the App: parsed fields, cursor, selection and copy request. base() gives the keys a drawing
// cannot do without, a test adds the parts it looks at, and draw() renders into a new Buffer while
// the App keeps its state between draws. The first draw parses "input" into fields, and later ones
// use those while fields_loaded is set. The reply's columns and lines serve unchanged as cell
// coordinates; at() takes x first, row_text() the row.
class RenderScreen : public ::testing::Test {
protected:
    // Draws into a fresh frame of the given size.
    term::Buffer draw(std::uint16_t width = 100, std::uint16_t height = 30) {
        term::Buffer frame(width, height);
        auto drawn = render_screen(t.app, frame);
        // EXPECT, because an ASSERT returns without a value and does not compile in a function
        // that returns a Buffer.
        EXPECT_TRUE(drawn) << drawn.error().message;
        return frame;
    }
    App& app() { return t.app; }
    // "width" is where long fields wrap and where the position indicator ends; "errLin" is the row
    // of the indicator and the message.
    json base() { return json{{"width", 80}, {"errLin", 24}}; }

    testing::TestApp t;
};

TEST_F(RenderScreen, EmptyScreenShowsThePositionIndicatorAndTheCursor) {
    app().reply = base();
    app().cursor = {5, 3};
    const term::Buffer frame = draw();

    // Row before column, so the cursor {5, 3} reads "3/5". It ends at column 80, the reply's
    // width, not at the edge of the 100 columns of the frame: the six cells are 76 to 81.
    EXPECT_EQ(row_text(frame, 24, 76, 6), "  3/5 ");
    for (std::uint16_t x = 78; x <= 80; ++x) {
        const term::Cell& c = frame.at(x, 24);
        EXPECT_EQ(c.fg, kWhite);
        EXPECT_EQ(c.bg, kBlack);
        EXPECT_EQ(c.modifier, term::kBold);
    }
    // Everything else black on black, with the underline cursor at (5, 3).
    const term::Cell& cursor = frame.at(5, 3);
    EXPECT_EQ(cursor.fg, kWhite);
    EXPECT_EQ(cursor.underline_color, kWhite);
    EXPECT_EQ(cursor.modifier, term::kUnderlined);
    EXPECT_EQ(cursor.bg, kBlack);
    // The last corner of the frame, outside the 80 columns of the screen, is painted too.
    const term::Cell& plain = frame.at(99, 29);
    EXPECT_EQ(plain.fg, kBlack);
    EXPECT_EQ(plain.bg, kBlack);
    EXPECT_EQ(plain.visible_symbol(), " ");
    EXPECT_EQ(plain.modifier, 0);
}

TEST_F(RenderScreen, ParsesFieldsOnceAndDrawsThemWrapped) {
    app().reply = base();
    app().reply["input"] = json::array({
        {{"id", "A"}, {"dta", "ABCDE"}, {"col", 79}, {"lin", 5}, {"len", 5}, {"atr", "20"}, {"ffw", "0x40A0"}},
        {{"id", "B"}, {"dta", "AB"}, {"col", 10}, {"off", 2}, {"lin", 7}, {"len", 5}, {"atr", "20"}},
        {{"id", "C"}, {"dta", "ABC"}, {"col", 10}, {"lin", 9}, {"len", 3}, {"atr", "27"}},
    });
    const term::Buffer frame = draw();

    ASSERT_EQ(app().fields.size(), 3u);
    EXPECT_TRUE(app().fields_loaded);
    const InputField& a = app().fields[0];
    EXPECT_EQ(a.id, "A");
    EXPECT_EQ(a.flags.bits, AUTO_ENTER | UPPER_CASE);
    EXPECT_EQ(a.format_word, "0x40A0");
    EXPECT_EQ(a.screen_width, 80);
    // Five characters from column 79 of an 80 column screen: "AB" fills 79 and 80, and "CDE" goes
    // on at column 1 of the next row. The frame has 100 columns, so it is the reply's width that
    // wraps.
    EXPECT_EQ(row_text(frame, 5, 79, 2) + row_text(frame, 6, 1, 3), "ABCDE");
    EXPECT_EQ(frame.at(4, 6).visible_symbol(), " ");

    // Padded to its length, at "col" + "off"; an entry field is underlined over its whole length.
    const InputField& b = app().fields[1];
    EXPECT_EQ(b.text, "AB   ");
    // "col" 10 plus "off" 2.
    EXPECT_EQ(b.x, 12);
    EXPECT_EQ(b.index, 1);
    // The text has two letters, but all five cells from 12 to 16 are underlined; cell 17 is the
    // first one after the field.
    for (std::uint16_t x = 12; x < 17; ++x) {
        EXPECT_EQ(frame.at(x, 7).modifier & term::kUnderlined, term::kUnderlined) << x;
        EXPECT_EQ(frame.at(x, 7).underline_color, kGreen) << x;
    }
    EXPECT_EQ(frame.at(17, 7).modifier, 0);

    // A hidden field shows blanks, without underline, and keeps its text.
    EXPECT_EQ(app().fields[2].text, "ABC");
    EXPECT_EQ(row_text(frame, 9, 10, 3), "   ");
    EXPECT_EQ(frame.at(10, 9).modifier, 0);
}

TEST_F(RenderScreen, LaterFramesDrawTheEditedFields) {
    app().reply = base();
    app().reply["input"] = json::array({{{"id", "A"}, {"dta", "old"}, {"col", 1}, {"lin", 2}, {"len", 3}}});
    draw();
    // The reply still says "old", so the next frame shows whether the drawing takes the field list
    // or parses the reply again.
    app().fields[0].text = "new";
    const term::Buffer frame = draw();
    EXPECT_EQ(row_text(frame, 2, 1, 3), "new");
    EXPECT_EQ(app().fields[0].text, "new");

    // A reply that keeps the loaded fields but has no "input" draws no fields, and the state drops them.
    app().reply = base();
    // fields_loaded is still set here, so this draw does not parse anything; the missing "input"
    // alone empties the list.
    const term::Buffer without = draw();
    EXPECT_EQ(row_text(without, 2, 1, 3), "   ");
    EXPECT_TRUE(app().fields.empty());
}

TEST_F(RenderScreen, FocusPutsTheCursorOnTheFirstFrameOnly) {
    struct Case {
        json focus;
        Position expected;
    };
    const Position reply_cursor{7, 7};
    // "focus" counts fields from 1 and must be an integer. With two fields, 0, -1 and 3 are out of
    // range; 1.0 and 1e0 are floating point and "1" is text, so these leave the cursor where the
    // reply put it.
    const std::vector<Case> cases = {
        {json(), reply_cursor},     {0, reply_cursor},   {-1, reply_cursor},   {1.0, reply_cursor},
        {json::parse("1e0"), reply_cursor},             {3, reply_cursor},    {"1", reply_cursor},
        {1, Position{4, 10}},       {2, Position{20, 11}},
    };
    for (const auto& c : cases) {
        app().reply = base();
        app().reply["input"] = json::array({
            {{"id", "A"}, {"col", 4}, {"lin", 10}, {"len", 3}},
            {{"id", "B"}, {"col", 20}, {"lin", 11}, {"len", 3}},
        });
        if (!c.focus.is_null()) app().reply["focus"] = c.focus;
        app().cursor = reply_cursor;
        // Makes the next draw treat the reply as a new one. Without this, the fields of the
        // previous case would stay and "focus" would not be looked at.
        app().fields_loaded = false;
        draw();
        EXPECT_EQ(app().cursor, c.expected) << "focus " << c.focus.dump();
        EXPECT_TRUE(app().fields_loaded);

        app().cursor = {1, 1};  // the user moves
        // The reply still holds "focus", but it was used up by the draw that loaded the fields, so
        // the user's cursor stays.
        draw();
        EXPECT_EQ(app().cursor, (Position{1, 1})) << "focus " << c.focus.dump();
    }
}

TEST_F(RenderScreen, TheIndicatorShowsTheCursorFromBeforeFocus) {
    app().reply = base();
    app().reply["input"] = json::array({{{"id", "A"}, {"col", 4}, {"lin", 10}, {"len", 3}}});
    app().reply["focus"] = 1;
    app().cursor = {12, 2};
    const term::Buffer first = draw();
    // The indicator is drawn from the cursor {12, 2} before "focus" moves it to {4, 10}, so the
    // new position shows one frame later as "10/4".
    EXPECT_EQ(row_text(first, 24, 77, 4), "2/12");
    const term::Buffer second = draw();
    EXPECT_EQ(row_text(second, 24, 77, 4), "10/4");
}

TEST_F(RenderScreen, DrawsOutputLegendAndFirstMessage) {
    // The first run starts at 2 + 1 = column 3. The second has a text as "off", which counts for
    // nothing, so it starts at column 2.
    app().reply = base();
    app().reply["output"] = json::array({
        {{"dta", "Title"}, {"atr", "22"}, {"col", 2}, {"off", 1}, {"lin", 1}},
        {{"dta", "Off"}, {"atr", "20"}, {"col", 2}, {"off", "x"}, {"lin", 2}},
    });
    app().reply["keys"] = json::array({
        {{"id", "F3"}, {"text", "Exit"}, {"col", 2}, {"lin", 22}, {"len", 7}},
        {{"id", "F12"}, {"text", "Back"}, {"col", 12}, {"lin", 22}, {"len", 8}},
    });
    app().reply["settings"] = {{"showOptionSeparator", "="}};
    // Only the first entry is shown, in the "errLin" row; the blank after "First" shows that
    // nothing of the second follows it.
    app().reply["message"] = json::array({{{"text", "First"}}, {{"text", "Second"}}});
    app().cursor = {1, 1};
    term::Buffer frame = draw();

    EXPECT_EQ(row_text(frame, 1, 3, 5), "Title");
    EXPECT_EQ(frame.at(3, 1).modifier & term::kBold, term::kBold);
    EXPECT_EQ(row_text(frame, 2, 2, 3), "Off");
    // The id, the separator and the text join to exactly the "len" of 7 cells: 2 + 1 + 4.
    EXPECT_EQ(row_text(frame, 22, 2, 7), "F3=Exit");
    EXPECT_EQ(row_text(frame, 22, 12, 8), "F12=Back");
    EXPECT_EQ(frame.at(2, 22).fg, kGreen);
    EXPECT_EQ(row_text(frame, 24, 1, 6), "First ");
    EXPECT_EQ(frame.at(1, 24).fg, kWhite);

    app().reply["settings"]["showOptionSeparator"] = "";
    frame = draw();
    EXPECT_EQ(row_text(frame, 22, 2, 7), "F3 Exit");
}

TEST_F(RenderScreen, RunsAreDrawnInCharactersAndCutAtTheFrameEdge) {
    app().reply = base();
    // The first text has six bytes but three characters, of two, three and one byte, and each
    // takes one cell. The second would need columns 6 to 15; a frame 10 wide has cells up to 9, so
    // four letters remain.
    app().reply["output"] = json::array({
        {{"dta", "\xC3\xA4\xE2\x82\xAC!"}, {"atr", "20"}, {"col", 1}, {"lin", 1}},
        {{"dta", "ABCDEFGHIJ"}, {"atr", "20"}, {"col", 6}, {"lin", 2}},
    });
    // Row 29 lies below the five rows of the frame, so the cursor marks none of the cells checked
    // here.
    app().cursor = {0, 29};
    const term::Buffer frame = draw(10, 5);
    EXPECT_EQ(frame.at(1, 1).symbol, "\xC3\xA4");
    EXPECT_EQ(frame.at(2, 1).symbol, "\xE2\x82\xAC");
    EXPECT_EQ(frame.at(3, 1).symbol, "!");
    EXPECT_EQ(row_text(frame, 2, 6, 4), "ABCD");
}

TEST_F(RenderScreen, HiddenOutputLeavesCellsButHiddenFieldsBlankThem) {
    app().reply = base();
    app().reply["output"] = json::array({
        {{"dta", "Visible"}, {"atr", "20"}, {"col", 1}, {"lin", 1}},
        {{"dta", "Secret!"}, {"atr", "27"}, {"col", 1}, {"lin", 1}},
        {{"dta", "Behind"}, {"atr", "20"}, {"col", 1}, {"lin", 2}},
    });
    app().reply["input"] = json::array({{{"id", "P"}, {"dta", "pwd"}, {"col", 1}, {"lin", 2}, {"len", 3}, {"atr", "27"}}});
    app().cursor = {50, 20};
    const term::Buffer frame = draw();
    // A hidden output run writes nothing, so the text drawn earlier at the same place stays.
    EXPECT_EQ(row_text(frame, 1, 1, 7), "Visible");
    // A hidden field does write, namely blanks over its three cells: of "Behind" the last three
    // letters are left.
    EXPECT_EQ(row_text(frame, 2, 1, 6), "   ind");
}

TEST_F(RenderScreen, RulerColumnSurvivesBlanksAndTakesTheirColours) {
    app().reply = base();
    app().reply["output"] = json::array({
        {{"dta", "A B"}, {"atr", "28"}, {"col", 9}, {"lin", 1}},
        {{"dta", "AXB"}, {"atr", "20"}, {"col", 9}, {"lin", 2}},
    });
    // The ruler column follows the cursor, so it stands at x = 10, the middle character of both
    // texts.
    app().ruler = true;
    app().cursor = {10, 5};
    const term::Buffer frame = draw(40, 12);
    // The blank between A and B gives way to the line, which takes the red of its run; in the next
    // row the X covers it.
    EXPECT_EQ(frame.at(10, 1).symbol, "\u2502");
    EXPECT_EQ(frame.at(10, 1).fg, kRed);
    EXPECT_EQ(frame.at(10, 2).symbol, "X");
    // The line runs the full height of the frame, above the first screen line too, and is green
    // where no text lends it a colour.
    EXPECT_EQ(frame.at(10, 0).symbol, "\u2502");
    EXPECT_EQ(frame.at(10, 11).symbol, "\u2502");
    EXPECT_EQ(frame.at(10, 11).fg, kGreen);
}

TEST_F(RenderScreen, RulerRowUnderlinesTheCursorRow) {
    app().reply = base();
    app().reply["output"] = json::array({{{"dta", "RED"}, {"atr", "28"}, {"col", 20}, {"lin", 5}}});
    app().reply["input"] = json::array({
        {{"id", "G"}, {"dta", "ab"}, {"col", 2}, {"lin", 5}, {"len", 2}, {"atr", "20"}},
        {{"id", "T"}, {"dta", "cd"}, {"col", 6}, {"lin", 5}, {"len", 2}, {"atr", "30"}},
    });
    app().ruler = true;
    app().cursor = {30, 5};
    // Without insert mode the cursor would underline its own cell and change its colours, which
    // would mix with the ruler on this row.
    app().insert_mode = true;  // a block cursor leaves the underline alone
    const term::Buffer frame = draw(40, 12);

    const term::Cell& green_field = frame.at(2, 5);
    // Green text turns white together with its underline. Turquoise and red text keep their colour
    // and get the green underline, and blank cells turn green altogether.
    EXPECT_EQ(green_field.fg, kWhite);
    EXPECT_EQ(green_field.underline_color, kWhite);
    const term::Cell& turquoise_field = frame.at(6, 5);
    EXPECT_EQ(turquoise_field.fg, kTurquoise);
    EXPECT_EQ(turquoise_field.underline_color, kGreen);
    const term::Cell& red_text = frame.at(20, 5);
    EXPECT_EQ(red_text.fg, kRed);
    EXPECT_EQ(red_text.underline_color, kGreen);
    const term::Cell& blank = frame.at(15, 5);
    EXPECT_EQ(blank.fg, kGreen);
    EXPECT_EQ(blank.underline_color, kGreen);
    // The underline spans the width of the frame, with or without text, and row 6 has none.
    for (std::uint16_t x = 0; x < 40; ++x) EXPECT_TRUE(frame.at(x, 5).modifier & term::kUnderlined) << x;
    EXPECT_FALSE(frame.at(15, 6).modifier & term::kUnderlined);
}

TEST_F(RenderScreen, CopiesTheSelectionAsTextAndClearsIt) {
    app().reply = base();
    app().reply["output"] = json::array({
        {{"dta", "A|B"}, {"atr", "20"}, {"col", 1}, {"lin", 1}},
        {{"dta", "CDE"}, {"atr", "20"}, {"col", 1}, {"lin", 2}},
    });
    app().cursor = {40, 20};
    // The anchor is the bottom right corner and the end the top left one, so the two have to be
    // put in order first: columns 1 to 3 of rows 1 and 2.
    app().selection_anchor = Position{3, 2};
    app().selection_end = Position{1, 1};
    app().copy_requested = true;
    const term::Buffer frame = draw();

    ASSERT_EQ(t.clipboard->copies.size(), 1u);
    // Rows are joined with a line break and none follows the last. The bar in "A|B" is copied as a
    // blank.
    EXPECT_EQ(t.clipboard->copies[0], "A B\nCDE");
    EXPECT_FALSE(app().selection_anchor);
    EXPECT_FALSE(app().selection_end);
    EXPECT_FALSE(app().copy_requested);
    EXPECT_EQ(frame.at(1, 1).bg, kBlack);  // no highlight once copied

    // The request was cleared by the first copy, so a further frame leaves the clipboard alone.
    draw();
    EXPECT_EQ(t.clipboard->copies.size(), 1u);
}

TEST_F(RenderScreen, AFailedCopyIsNotRepeated) {
    app().reply = base();
    app().selection_anchor = Position{1, 1};
    app().selection_end = Position{2, 1};
    app().copy_requested = true;
    // The fake still records an attempt that fails, so the count below tells how often the drawing
    // tried.
    t.clipboard->fail_writes = true;
    draw();
    draw();
    EXPECT_EQ(t.clipboard->copies.size(), 1u);
    // The request is dropped even after a failure; if it stayed, the copy would be tried again
    // with each frame.
    EXPECT_FALSE(app().copy_requested);
}

TEST_F(RenderScreen, HighlightsTheSelectionInsideTheFrame) {
    app().reply = base();
    app().cursor = {0, 0};
    // Column 8 is one past the last cell of a frame 8 wide. The selection spans columns 6 to 8, of
    // which 6 and 7 can be highlighted, in rows 3 and 4.
    app().selection_anchor = Position{8, 3};
    app().selection_end = Position{6, 4};
    const term::Buffer frame = draw(8, 10);
    for (std::uint16_t y = 0; y < 10; ++y)
        for (std::uint16_t x = 0; x < 8; ++x) {
            const bool inside = x >= 6 && y >= 3 && y <= 4;
            EXPECT_EQ(frame.at(x, y).bg, inside ? kSelectionBlue : kBlack) << x << "," << y;
        }
    EXPECT_TRUE(app().selection_anchor);  // only a copy clears it
}

TEST_F(RenderScreen, CursorColours) {
    struct Case {
        const char* attribute;
        bool insert;
        term::Rgb fg;
        std::optional<term::Rgb> bg;
        std::optional<term::Rgb> underline;
    };
    // In insert mode the cell turns white and keeps the colour of its text, except that white text
    // becomes green, as it would vanish on white. Otherwise the background stays, and text and
    // underline both become white, or green where the text was white already.
    const std::vector<Case> cases = {
        {"22", true, kGreen, kWhite, std::nullopt},  // white text: green on white
        {"20", true, kGreen, kWhite, std::nullopt},
        {"28", true, kRed, kWhite, std::nullopt},
        {"20", false, kWhite, kBlack, kWhite},  // green text: white, underlined in white
        {"22", false, kGreen, kBlack, kGreen},  // white text: green, underlined in green
        {"21", false, kWhite, kGreen, kWhite},
    };
    for (const auto& c : cases) {
        app().reply = base();
        app().reply["output"] = json::array({{{"dta", "X"}, {"atr", c.attribute}, {"col", 4}, {"lin", 4}}});
        app().cursor = {4, 4};
        app().insert_mode = c.insert;
        const term::Buffer frame = draw();
        const term::Cell& cell = frame.at(4, 4);
        EXPECT_EQ(cell.fg, c.fg) << c.attribute << " insert " << c.insert;
        EXPECT_EQ(cell.bg, c.bg) << c.attribute << " insert " << c.insert;
        EXPECT_EQ(cell.underline_color, c.underline) << c.attribute << " insert " << c.insert;
        // The underline is the mark of the cursor outside insert mode; the block of insert mode
        // has none.
        EXPECT_EQ((cell.modifier & term::kUnderlined) != 0, !c.insert) << c.attribute;
    }
}

TEST_F(RenderScreen, ANarrowTerminalShowsTheTopLeftPart) {
    app().reply = base();
    app().reply["output"] = json::array({{{"dta", "far away"}, {"atr", "20"}, {"col", 70}, {"lin", 1}}});
    app().reply["input"] = json::array({{{"id", "A"}, {"dta", "x"}, {"col", 79}, {"lin", 40}, {"len", 4}}});
    app().cursor = {90, 50};
    app().ruler = true;
    app().selection_anchor = Position{1, 1};
    app().selection_end = Position{90, 50};
    const term::Buffer frame = draw(20, 10);
    EXPECT_EQ(frame.at(0, 0).bg, kBlack);
    // The selection reaches to {90, 50} and is cut to the frame, so its last cell is highlighted
    // while {0, 0}, before its start, is not.
    EXPECT_EQ(frame.at(19, 9).bg, kSelectionBlue);
    EXPECT_EQ(frame.at(19, 9).symbol, " ");
}

// A reply that lacks a key the drawing needs fails whole: nothing in the state or the frame changes.
TEST_F(RenderScreen, IncompleteRepliesFailWithTheKeyNamed) {
    struct Case {
        json reply;
        std::string error;
    };
    // Adds a valid input field to the two needed keys and then sets the key under test. The field
    // matters for the check that fields stays empty: it would be parsed if the drawing stored
    // anything before it failed. A case for "input" replaces it.
    auto with = [&](std::string key, json value) {
        json r = base();
        r["input"] = json::array({{{"id", "A"}, {"col", 1}, {"lin", 1}, {"len", 1}}});
        r[key] = std::move(value);
        return r;
    };
    const json keys = json::array({{{"id", "F3"}, {"text", "Exit"}, {"col", 1}, {"lin", 22}, {"len", 7}}});
    // The message names the first problem in the order of checking: an empty array lacks both
    // needed keys and reports "width". Entries are named by their index from 0, except that a bad
    // field id is reported as "ID not present". An array under "keys" asks for "settings" even
    // when it is empty.
    const std::vector<Case> cases = {
        {json{{"errLin", 24}}, "width not present"},
        {json{{"width", 80}}, "errLin not present"},
        {json{{"width", "80"}, {"errLin", 24}}, "width is not an integer"},
        {json{{"width", 80.5}, {"errLin", 24}}, "width is not an integer"},
        {json::array(), "width not present"},
        {with("output", json::array({{{"atr", "20"}, {"col", 1}, {"lin", 1}}})), "output[0].dta not present"},
        {with("output", json::array({{{"dta", "x"}, {"col", 1}, {"lin", 1}}})), "output[0].atr not present"},
        {with("output", json::array({{{"dta", "x"}, {"atr", "20"}, {"lin", 1}}})), "output[0].col not present"},
        {with("output", json::array({{{"dta", "x"}, {"atr", "20"}, {"col", 1}, {"lin", -1}}})),
         "output[0].lin is not a non-negative integer"},
        {with("output", json::array({1})), "output[0].dta not present"},
        {with("input", json::array({{{"col", 1}, {"lin", 1}, {"len", 1}}})), "ID not present"},
        {with("input", json::array({{{"id", 7}, {"col", 1}, {"lin", 1}, {"len", 1}}})), "ID not present"},
        {with("input", json::array({{{"id", "A"}, {"lin", 1}, {"len", 1}}})), "input[0].col not present"},
        {with("input", json::array({{{"id", "A"}, {"col", 1}, {"lin", 1}}})), "input[0].len not present"},
        {with("keys", json::array()), "settings not present"},
        {with("keys", keys), "settings not present"},
        {[&] { json r = with("keys", keys); r["settings"] = json::object(); return r; }(),
         "settings.showOptionSeparator not present"},
        {[&] { json r = with("keys", json::array({{{"id", "F3"}, {"col", 1}, {"lin", 22}, {"len", 7}}}));
               r["settings"] = {{"showOptionSeparator", "="}}; return r; }(),
         "keys[0].text not present"},
        {[&] { json r = with("keys", json::array({{{"id", "F3"}, {"text", "E"}, {"col", 1}, {"lin", 22}}}));
               r["settings"] = {{"showOptionSeparator", "="}}; return r; }(),
         "keys[0].len not present"},
        {with("message", json::array({{{"txt", "x"}}})), "message[0].text not present"},
    };
    for (const auto& c : cases) {
        // A new App for each case, so that state left by one failure cannot hide in the next.
        testing::TestApp fresh;
        fresh.app.reply = c.reply;
        fresh.app.cursor = {3, 3};
        fresh.app.selection_anchor = Position{1, 1};
        fresh.app.selection_end = Position{2, 2};
        fresh.app.copy_requested = true;
        term::Buffer frame(100, 30);
        // Marks a cell that a drawing would paint over, so the comparison with the copy fails if
        // the frame was touched before the error was found.
        frame.at(0, 0).symbol = "Z";
        const term::Buffer before = frame;
        auto drawn = render_screen(fresh.app, frame);
        ASSERT_FALSE(drawn) << c.reply.dump();
        EXPECT_EQ(drawn.error().message, c.error) << c.reply.dump();
        EXPECT_EQ(frame, before) << c.reply.dump();
        // With the flag still clear, a complete reply that comes later is parsed as usual, and the
        // copy request stays open until a frame succeeds.
        EXPECT_FALSE(fresh.app.fields_loaded);
        EXPECT_TRUE(fresh.app.fields.empty());
        EXPECT_TRUE(fresh.app.copy_requested);
        EXPECT_TRUE(fresh.clipboard->copies.empty());
    }
}

TEST_F(RenderScreen, OptionalKeysOfOtherTypesAreSkipped) {
    app().reply = base();
    app().reply["output"] = "not an array";
    // A value of the wrong type counts as a missing part and not as an error, in contrast to an
    // array whose entries are incomplete.
    app().reply["input"] = json::object();
    app().reply["keys"] = json::object();  // no legend, so "settings" is not needed
    app().reply["message"] = json::array();
    app().cursor = {1, 1};
    const term::Buffer frame = draw();
    EXPECT_TRUE(app().fields.empty());
    // Set even though no field was found: the reply has been looked at, and later frames need not
    // parse it again.
    EXPECT_TRUE(app().fields_loaded);
    EXPECT_EQ(row_text(frame, 24, 1, 5), "     ");
}

}  // namespace
}  // namespace tuiostrel
