/*
 * Pins the exact bytes that encode_frame_diff returns for a pair of Buffers. Each test fills cells
 * of a previous or a next frame and compares the whole string, so an added, missing or reordered
 * escape sequence makes it fail. The parameterised suite varies only the style of a single cell,
 * and the last test covers frames of different sizes together with encode_full_frame.
 */
#include "term/frame_diff.h"

#include <gtest/gtest.h>

namespace tuiostrel::term {
namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

Cell cell(std::string symbol, Style style = {}) {
    Cell c;
    c.symbol = std::move(symbol);
    c.set_style(style);
    return c;
}

class FrameDiffTest : public ::testing::Test {
protected:
    Buffer previous_{10, 5};
    Buffer next_{10, 5};
};

TEST_F(FrameDiffTest, EqualFramesWriteNothing) {
    previous_.at(1, 1) = cell("x", Style{kRed});
    next_.at(1, 1) = cell("x", Style{kRed});
    EXPECT_EQ(encode_frame_diff(previous_, next_), "");
}

TEST_F(FrameDiffTest, OneChangedCellWritesAMoveTheSymbolAndResets) {
    // Buffer coordinates are column then row, from zero; the move is row then column, from one. So
    // (3, 2) becomes 3;4.
    next_.at(3, 2) = cell("X");
    EXPECT_EQ(encode_frame_diff(previous_, next_), "\x1b[3;4H\x1b[0mX\x1b[0m");
}

TEST_F(FrameDiffTest, NeighbouringCellsShareOneMoveAndOneStyle) {
    // Printing "a" already leaves the cursor on "b", which needs no move. The gap before column 7
    // does need one, but red is still active there, so no style is repeated.
    next_.at(3, 2) = cell("a", Style{kRed});
    next_.at(4, 2) = cell("b", Style{kRed});
    next_.at(7, 2) = cell("c", Style{kRed});
    EXPECT_EQ(encode_frame_diff(previous_, next_), "\x1b[3;4H\x1b[0;38;2;255;0;0mab\x1b[3;8Hc\x1b[0m");
}

// The test puts the move before expected, and the symbol and final reset after it. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct StyleCase {
    const char* name;
    Style style;
    const char* expected;
};

class FrameDiffStyleTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(FrameDiffStyleTest, WritesTheExactSgrParameters) {
    Buffer previous(4, 1);
    Buffer next(4, 1);
    next.at(0, 0) = cell("s", GetParam().style);
    EXPECT_EQ(encode_frame_diff(previous, next), std::string("\x1b[1;1H") + GetParam().expected + "s\x1b[0m");
}

INSTANTIATE_TEST_SUITE_P(
    Styles, FrameDiffStyleTest,
    ::testing::Values(
        StyleCase{"foreground", Style{kRed}, "\x1b[0;38;2;255;0;0m"},
        StyleCase{"background", Style{std::nullopt, kBlue}, "\x1b[0;48;2;0;0;255m"},
        StyleCase{"underline_colour", Style{std::nullopt, std::nullopt, Rgb{1, 2, 3}}, "\x1b[0;58;2;1;2;3m"},
        StyleCase{"bold", Style{std::nullopt, std::nullopt, std::nullopt, kBold}, "\x1b[0;1m"},
        StyleCase{"underlined_and_slow_blink", Style{std::nullopt, std::nullopt, std::nullopt, kUnderlined | kSlowBlink},
                  "\x1b[0;4;5m"},
        StyleCase{"everything", Style{kRed, kBlue, Rgb{9, 8, 7}, kBold | kUnderlined | kSlowBlink},
                  "\x1b[0;1;4;5;38;2;255;0;0;48;2;0;0;255;58;2;9;8;7m"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameDiffTest, StyleChangesBetweenCellsWriteOnlyTheDifference) {
    // "b" keeps red and bold, so only 4 and the background are sent. "c" loses bold, which takes a
    // reset, so everything it still has is sent again. Dropping a colour needs no reset: 39, 49
    // and 59 bring back the defaults.
    next_.at(0, 0) = cell("a", Style{kRed, std::nullopt, std::nullopt, kBold});
    next_.at(1, 0) = cell("b", Style{kRed, kBlue, std::nullopt, kBold | kUnderlined});  // adds
    next_.at(2, 0) = cell("c", Style{kRed, kBlue, std::nullopt, kUnderlined});         // removes bold: reset
    next_.at(3, 0) = cell("d", Style{std::nullopt, kBlue, std::nullopt, kUnderlined});  // default foreground
    next_.at(4, 0) = cell("e", Style{std::nullopt, std::nullopt, Rgb{1, 1, 1}, kUnderlined});
    next_.at(5, 0) = cell("f", Style{std::nullopt, std::nullopt, std::nullopt, kUnderlined});
    EXPECT_EQ(encode_frame_diff(previous_, next_),
              "\x1b[1;1H"
              "\x1b[0;1;38;2;255;0;0ma"
              "\x1b[4;48;2;0;0;255mb"
              "\x1b[0;4;38;2;255;0;0;48;2;0;0;255mc"
              "\x1b[39md"
              "\x1b[49;58;2;1;1;1me"
              "\x1b[59mf"
              "\x1b[0m");
}

TEST_F(FrameDiffTest, ACellThatBecomesEmptyAgainIsWrittenAsASpace) {
    // Only the old frame has a symbol here. The blank must be written, in the default style, or
    // the red "z" would stay on the screen.
    previous_.at(2, 0) = cell("z", Style{kRed});
    EXPECT_EQ(encode_frame_diff(previous_, next_), "\x1b[1;3H\x1b[0m \x1b[0m");
}

TEST_F(FrameDiffTest, TheCursorIsPlacedAgainAfterWideSymbolsAndTheLastColumn) {
    next_.at(0, 0) = cell("\xe4\xb8\xad");  // may take two columns
    // "b" is the direct neighbour, yet it gets its own move to 1;2, since the cursor's column
    // after the wide symbol is not certain.
    next_.at(1, 0) = cell("b");
    next_.at(9, 1) = cell("y");  // last column: no wrap is assumed
    next_.at(0, 2) = cell("z");
    EXPECT_EQ(encode_frame_diff(previous_, next_),
              "\x1b[1;1H\x1b[0m\xe4\xb8\xad\x1b[1;2Hb\x1b[2;10Hy\x1b[3;1Hz\x1b[0m");
}

TEST_F(FrameDiffTest, ControlCharactersInSymbolsAreWrittenAsSpaces) {
    // Sent raw, these bytes would act as commands. Each symbol gives one space, also the two-byte
    // C1 character, so later columns stay in line.
    next_.at(0, 0) = cell("\x1b");
    next_.at(1, 0) = cell("\xc2\x9b");  // C1 CSI
    next_.at(2, 0) = cell("\x7f");
    EXPECT_EQ(encode_frame_diff(previous_, next_), "\x1b[1;1H\x1b[0m   \x1b[0m");
}

TEST(FrameDiffFull, FramesOfAnotherSizeAreDrawnWholeAfterAClear) {
    Buffer previous(3, 1);
    Buffer next(4, 2);
    // After the clear, blank cells are already right and only "q" is written. A wholly blank frame
    // therefore ends at the clear, without the closing reset.
    next.at(1, 1) = cell("q");
    EXPECT_EQ(encode_frame_diff(previous, next), "\x1b[0m\x1b[2J\x1b[2;2H\x1b[0mq\x1b[0m");
    EXPECT_EQ(encode_full_frame(next), encode_frame_diff(previous, next));
    EXPECT_EQ(encode_full_frame(Buffer(4, 2)), "\x1b[0m\x1b[2J");
}

}  // namespace
}  // namespace tuiostrel::term
