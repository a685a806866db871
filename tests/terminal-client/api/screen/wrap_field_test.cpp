// How a field maps onto screen rows, and that the drawing puts its characters in those cells.
#include <gtest/gtest.h>

#include <vector>

#include "api/screen/wrap_field.h"
#include "component/field_drawing.h"
#include "terminal-client/screen_test_support.h"

namespace tuiostrel {
namespace {

using testing::field;

// Checks how a field is split into runs of cells, one run per screen row. The first test compares
// the split with a table of expected segments. The second leaves the segments empty and takes the
// expected cells from what draw_field puts into a frame.
struct WrapCase {
    const char* name;
    std::uint16_t x, y, length, width;
    std::vector<FieldSegment> segments;
};

TEST(WrapField, SplitsAtTheScreenWidth) {
    // Columns count from 1, and a segment is column, row and length. From column 79 of 80 two
    // cells remain, so a field of 5 gives {79, 3, 2} and {1, 4, 3}. A start past the last column
    // still yields a first segment, with length 0.
    const std::vector<WrapCase> cases = {
        {"empty field", 10, 3, 0, 80, {}},
        {"fits in the row", 10, 3, 5, 80, {{10, 3, 5}}},
        {"ends in the last column", 76, 3, 5, 80, {{76, 3, 5}}},
        {"wraps once", 79, 3, 5, 80, {{79, 3, 2}, {1, 4, 3}}},
        {"wraps over three rows", 70, 3, 100, 80, {{70, 3, 11}, {1, 4, 80}, {1, 5, 9}}},
        {"starts in column width + 1", 81, 3, 4, 80, {{81, 3, 0}, {1, 4, 4}}},
        {"starts beyond column width + 1", 90, 3, 4, 80, {{90, 3, 0}, {1, 4, 4}}},
        {"starts in column 0", 0, 3, 82, 80, {{0, 3, 81}, {1, 4, 1}}},
        {"screen width 0", 1, 3, 3, 0, {{1, 3, 0}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wrap_field(field("f", c.x, c.y, c.length, "", 0, c.width)), c.segments) << c.name;
    }
}

// The drawing and wrap_field agree on the cells of every field that starts at or before column
// width + 1: exactly the segments' cells receive the first `length` characters.
TEST(WrapField, CoversTheCellsTheDrawingWrites) {
    const std::vector<WrapCase> cases = {
        {"", 9, 2, 5, 10, {}},  {"", 5, 2, 20, 10, {}}, {"", 11, 2, 4, 10, {}},
        {"", 1, 2, 10, 10, {}},  {"", 10, 2, 1, 10, {}}, {"", 3, 2, 25, 10, {}},
    };
    for (const auto& c : cases) {
        if (c.x > c.width + 1) continue;
        InputField f = field("f", c.x, c.y, c.length, std::string(c.length, 'x'), 0, c.width);
        term::Buffer frame(40, 10);
        draw_field(f, frame);
        std::vector<std::pair<int, int>> drawn;
        // The frame is read with the field's own coordinates, without an offset, so both lists can
        // be compared directly.
        for (std::uint16_t y = 0; y < frame.height(); ++y)
            for (std::uint16_t x = 0; x < frame.width(); ++x)
                if (frame.at(x, y).symbol == "x") drawn.emplace_back(x, y);
        std::vector<std::pair<int, int>> covered;
        for (const auto& s : wrap_field(f))
            for (int x = s.x; x < s.x + s.length; ++x) covered.emplace_back(x, s.y);
        // The scan above runs row by row, so the covered cells need the same order: row first,
        // then column.
        std::sort(covered.begin(), covered.end(), [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
        EXPECT_EQ(drawn, covered) << "field at " << c.x << " length " << c.length;
    }
}

}  // namespace
}  // namespace tuiostrel
