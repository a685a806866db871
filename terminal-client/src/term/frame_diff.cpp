/*
 * Encodes the difference between two frames as escape sequences. encode_frame_diff() walks the
 * cells row by row and hands the changed ones to a FrameWriter, which remembers where it left the
 * cursor and which style is active, so that neighbouring ASCII cells of one style cost only their
 * symbols. Both memories start unknown in a new writer, so the first cell written sets position
 * and style in full. encode_full_frame() takes the same path against a blank buffer.
 */
#include "term/frame_diff.h"

#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "term/escape_sequences.h"

namespace tuiostrel::term {

namespace {

struct Pen {
    std::optional<Rgb> fg;
    std::optional<Rgb> bg;
    std::optional<Rgb> underline_color;
    std::uint8_t modifier = kNoModifier;
    friend bool operator==(const Pen&, const Pen&) = default;
};

Pen pen_of(const Cell& cell) { return {cell.fg, cell.bg, cell.underline_color, cell.modifier}; }

// True when the symbol is safe to write as it is: no C0 control, DEL or C1 control.
bool is_printable(std::string_view symbol) {
    for (std::size_t i = 0; i < symbol.size(); ++i) {
        auto byte = static_cast<unsigned char>(symbol[i]);
        if (byte < 0x20 || byte == 0x7f) return false;
        // UTF-8 writes U+0080 to U+009F as 0xc2 and a byte from 0x80 to 0x9f; 0xc2 0x9b is CSI,
        // which some terminals obey like ESC [.
        if (byte == 0xc2 && i + 1 < symbol.size()) {
            auto next = static_cast<unsigned char>(symbol[i + 1]);
            if (next >= 0x80 && next <= 0x9f) return false;
        }
    }
    return true;
}

bool is_ascii(std::string_view symbol) {
    for (char c : symbol) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

class FrameWriter {
public:
    explicit FrameWriter(std::uint16_t width) : width_(width) {}

    void put(std::uint16_t x, std::uint16_t y, const Cell& cell) {
        // Cursor positions count from 1 and name the row first: the cell at x 4, y 2 gives ESC
        // [3;5H.
        if (!cursor_x_ || *cursor_x_ != x || cursor_y_ != y) fmt::format_to(std::back_inserter(out_), "\x1b[{};{}H", y + 1, x + 1);
        set_pen(pen_of(cell));
        std::string_view symbol = cell.visible_symbol();
        if (!is_printable(symbol)) symbol = " ";
        out_ += symbol;
        // A character outside ASCII may take two columns; the next cell then places the cursor.
        if (is_ascii(symbol) && symbol.size() == 1 && x + 1 < width_) {
            cursor_x_ = static_cast<std::uint16_t>(x + 1);
            cursor_y_ = y;
        } else {
            cursor_x_.reset();
        }
    }

    std::string finish() && {
        if (!out_.empty()) out_ += seq::kResetStyle;
        return std::move(out_);
    }

private:
    void set_pen(const Pen& want) {
        if (pen_ && *pen_ == want) return;
        std::string params;
        auto add = [&params](std::string_view p) {
            if (!params.empty()) params += ';';
            params += p;
        };
        Pen base;
        // Going from bold red to plain red loses a modifier, so 0 is sent, base stays the default
        // pen and the red is sent again. Going from red to bold red takes the old pen as base and
        // sends just 1.
        if (pen_ && (pen_->modifier & ~want.modifier) == 0) {
            base = *pen_;
        } else {
            add("0");  // a modifier goes away only with a reset (or the pen is not known yet)
        }
        std::uint8_t added = want.modifier & ~base.modifier;
        if (added & kBold) add("1");
        if (added & kUnderlined) add("4");
        if (added & kSlowBlink) add("5");
        add_colour(add, base.fg, want.fg, "38", "39");
        add_colour(add, base.bg, want.bg, "48", "49");
        add_colour(add, base.underline_color, want.underline_color, "58", "59");
        fmt::format_to(std::back_inserter(out_), "\x1b[{}m", params);
        pen_ = want;
    }

    template <class Add>
    static void add_colour(Add& add, const std::optional<Rgb>& have, const std::optional<Rgb>& want,
                           std::string_view set, std::string_view reset) {
        if (have == want) return;
        if (want) {
            add(fmt::format("{};2;{};{};{}", set, want->r, want->g, want->b));
        } else {
            add(reset);
        }
    }

    std::uint16_t width_;
    std::string out_;
    std::optional<Pen> pen_;  // unknown until the first cell sets it
    std::optional<std::uint16_t> cursor_x_;
    std::uint16_t cursor_y_ = 0;
};

}  // namespace

std::string encode_frame_diff(const Buffer& previous, const Buffer& next) {
    if (previous.width() != next.width() || previous.height() != next.height()) return encode_full_frame(next);
    FrameWriter writer(next.width());
    for (std::uint16_t y = 0; y < next.height(); ++y) {
        for (std::uint16_t x = 0; x < next.width(); ++x) {
            if (next.at(x, y) != previous.at(x, y)) writer.put(x, y, next.at(x, y));
        }
    }
    return std::move(writer).finish();
}

std::string encode_full_frame(const Buffer& next) {
    // The reset comes first because many terminals clear with the current background colour.
    std::string out(seq::kResetStyle);
    out += seq::kClearScreen;
    // The sizes match here, so encode_frame_diff() does not call back into this function. Cells
    // equal to a blank one are left out, as the clear already drew them.
    out += encode_frame_diff(Buffer(next.width(), next.height()), next);
    return out;
}

}  // namespace tuiostrel::term
