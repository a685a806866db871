/*
 * Moves the cursor or changes the selection in the app state, within limits read from the stored
 * reply. In move_cursor the key's modifiers choose the action: none moves the cursor, control
 * shifts the whole selection, and shift without control moves its end corner. The limits are read
 * before anything is changed, so a reply without them gives an error and leaves the state as it
 * was. The cursor wraps round at the edges, while a selection stops there.
 */
#include "component/cursor_moves.h"

#include "api/screen/reply_values.h"

namespace tuiostrel {

namespace {

// Screen positions are unsigned 16-bit; the bounds from the reply are compared as signed 16-bit.
std::int16_t s16(std::int64_t value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }
// Makes a step below zero visible: 0 - 1 is stored as 65535, which reads as -1 here and so
// compares as less than 1.
std::int16_t s16(std::uint16_t value) { return static_cast<std::int16_t>(value); }
std::uint16_t step(std::uint16_t value, int delta) { return static_cast<std::uint16_t>(value + delta); }

struct Bounds {
    std::int16_t width;
    std::int16_t height;
    std::int16_t err_line;
};

vantrel::ErrorOr<Bounds> bounds_of(const nlohmann::json& reply_value) {
    const std::int64_t width = TRY(reply::require_integer(reply_value, "width", "width"));
    const std::int64_t height = TRY(reply::require_integer(reply_value, "height", "height"));
    const std::int64_t err_line = TRY(reply::require_integer(reply_value, "errLin", "errLin"));
    return Bounds{s16(width), s16(height), s16(err_line)};
}

// Inside the area a selection may cover: 0 < x < width and 0 < y < errLin.
bool inside(Position p, const Bounds& b) {
    return 0 < s16(p.x) && s16(p.x) < b.width && 0 < s16(p.y) && s16(p.y) < b.err_line;
}

Position moved(Position p, int dx, int dy) { return {step(p.x, dx), step(p.y, dy)}; }

void plain_move(App& app, int dx, int dy, const Bounds& b) {
    Position& cursor = app.cursor;
    // The row is settled before the column, because a column that wraps below moves on from the
    // row chosen here.
    const std::int16_t r = s16(step(cursor.y, dy));
    if (0 < r && r < b.err_line) {
        cursor.y = static_cast<std::uint16_t>(r);
    } else if (r == b.err_line) {
        // With errLin 24, a step down from row 23 gives 24 and lands in row 1.
        cursor.y = 1;
    } else if (r <= 0) {
        cursor.y = static_cast<std::uint16_t>(b.height);
    }  // below the message line: the row stays

    const std::int16_t c = s16(step(cursor.x, dx));
    if (0 < c && c <= b.width) {
        cursor.x = static_cast<std::uint16_t>(c);
    } else if (c > b.width) {
        // With width 80, a step right from column 80 gives 81 and continues in column 1 of the
        // next row. The limit for that row is the height, not errLin, and beyond it the cursor
        // returns to row 1.
        cursor.x = 1;
        const std::uint16_t down = step(cursor.y, 1);
        cursor.y = s16(down) > b.height ? 1 : down;
    } else {
        // The mirror case: a step left from column 1 goes to the last column of the row above, and
        // from row 1 to the row given by the height.
        cursor.x = static_cast<std::uint16_t>(b.width);
        const std::uint16_t up = step(cursor.y, -1);
        cursor.y = s16(up) <= 0 ? static_cast<std::uint16_t>(b.height) : up;
    }
}

void move_selection(App& app, int dx, int dy, const Bounds& b) {
    // Without a complete selection the first key just selects the cursor's own cell; dx and dy
    // take effect from the next key on.
    if (!app.selection_anchor || !app.selection_end) {
        app.selection_anchor = app.cursor;
        app.selection_end = app.cursor;
        return;
    }
    const Position anchor = moved(*app.selection_anchor, dx, dy);
    const Position end = moved(*app.selection_end, dx, dy);
    // Both corners move or neither does, so the selection keeps its size at an edge. With width
    // 80, a corner in column 79 cannot go further right.
    if (!inside(anchor, b) || !inside(end, b)) return;
    app.selection_anchor = anchor;
    app.selection_end = end;
}

// A drag without a press leaves an end corner without an anchor: that starts a new selection too.
void resize_selection(App& app, int dx, int dy, const Bounds& b) {
    if (!app.selection_end || !app.selection_anchor) {
        app.selection_anchor = app.cursor;
        app.selection_end = app.cursor;
        return;
    }
    const Position end = moved(*app.selection_end, dx, dy);
    if (!inside(end, b) || !inside(moved(*app.selection_anchor, dx, dy), b)) return;
    // The anchor stays where it is, so the rectangle grows or shrinks from that corner.
    app.selection_end = end;
}

}  // namespace

vantrel::ErrorOr<void> move_cursor(App& app, int dx, int dy, const AppKeyEvent& key) {
    const AppKeyModifiers mods = key.modifiers;
    const bool plain = mods.bits == 0;
    const bool control = mods.contains(CONTROL);
    const bool shift = mods.contains(SHIFT);
    // Other modifiers on their own do nothing and succeed, even when the reply lacks the bounds.
    if (!plain && !control && !shift) return {};
    const Bounds b = TRY(bounds_of(app.reply));
    if (plain) {
        plain_move(app, dx, dy, b);
    } else if (control) {
        move_selection(app, dx, dy, b);
    } else {
        resize_selection(app, dx, dy, b);
    }
    return {};
}

vantrel::ErrorOr<void> select_all(App& app) {
    const std::int64_t width = TRY(reply::require_integer(app.reply, "width", "width"));
    const std::uint64_t height = TRY(reply::require_non_negative(app.reply, "height", "height"));
    // Both sizes have been read by now, so an error leaves the old selection in place. The cursor
    // does not move.
    app.selection_anchor = Position{1, 1};
    // A screen of 80 by 24 gives the end corner (79, 23): the column is the last one that inside
    // accepts, as it must be less than the width.
    app.selection_end = Position{step(reply::low16(width), -1), step(reply::low16(height), -1)};
    return {};
}

}  // namespace tuiostrel
