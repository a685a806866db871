/*
 * Turns a two-character attribute code into a style by table lookup. row_of maps the codes "20" to
 * "3F" to rows 0 to 31, and both tables are laid out in that order. text_run_style returns its row
 * as it stands, while field_style first picks the entry or protected half of a row and then adds
 * an underline to visible entry fields. A code without a row gets the style of "20" in both.
 */
#include "ffw/attribute_styles.h"

#include <array>
#include <optional>

#include "ffw/palette.h"

namespace tuiostrel {

namespace {

using term::Rgb;
using term::Style;
using Colour = std::optional<Rgb>;
using namespace palette;

// Modifier bits, which a row can join with |, as row 26 does with bold and underline.
constexpr std::uint8_t kB = term::kBold;
constexpr std::uint8_t kU = term::kUnderlined;
constexpr std::uint8_t kBlink = term::kSlowBlink;
constexpr Colour kSame = std::nullopt;  // the cell keeps its colour

// The table row of a code "20" to "3F", or none for anything else (lower case included).
std::optional<std::size_t> row_of(std::string_view attribute) {
    if (attribute.size() != 2) return std::nullopt;
    const char hi = attribute[0];
    const char lo = attribute[1];
    // The first digit picks the half of the table: 2 gives rows 0 to 15, 3 gives rows 16 to 31.
    if (hi != '2' && hi != '3') return std::nullopt;
    int low;
    if (lo >= '0' && lo <= '9') {
        low = lo - '0';
    } else if (lo >= 'A' && lo <= 'F') {
        low = lo - 'A' + 10;
    } else {
        return std::nullopt;
    }
    // "2A" gives 0 * 16 + 10 = 10, and "3C" gives 1 * 16 + 12 = 28.
    return static_cast<std::size_t>((hi - '2') * 16 + low);
}

// Builds one table entry. With the defaults, the background stays as the cell has it and no
// modifier is set, so a row names just what it changes.
constexpr Style run(Colour fg, Colour bg = kSame, std::uint8_t mods = 0) {
    return Style{fg, bg, std::nullopt, mods};
}

// Hidden rows ("27", "2F", "37", "3F") are never drawn; they hold the default style.
constexpr std::array<Style, 32> kTextRunStyles = {
    run(kGreen),                        // 20
    run(kBlack, kGreen),                // 21
    run(kWhite, kSame, kB),             // 22
    run(kBlack, kWhite),                // 23
    run(kGreen, kSame, kU),             // 24
    run(kBlack, kGreen),                // 25
    run(kWhite, kSame, kB | kU),        // 26
    run(kGreen),                        // 27 hidden
    run(kRed),                          // 28
    run(kBlack, kRed),                  // 29
    run(kRed, kSame, kBlink),           // 2A
    run(kWhite, kRed, kBlink),          // 2B
    run(kRed),                          // 2C
    run(kWhite, kRed),                  // 2D
    run(kRed, kSame, kBlink),           // 2E
    run(kGreen),                        // 2F hidden
    run(kTurquoise, kSame, kU),         // 30
    run(kBlack, kTurquoise, kU),        // 31
    run(kYellow, kSame, kU),            // 32
    run(kBlack, kYellow, kU),           // 33
    run(kTurquoise, kSame, kU),         // 34
    run(kBlack, kTurquoise, kU),        // 35
    run(kYellow, kSame, kU),            // 36
    run(kGreen),                        // 37 hidden
    run(kPink),                         // 38
    run(kBlack, kPink),                 // 39
    run(kBlue),                         // 3A
    run(kBlack, kBlue),                 // 3B
    run(kPink, kSame, kU),              // 3C
    run(kBlack, kPink),                 // 3D
    run(kBlue, kSame, kU),              // 3E
    run(kGreen),                        // 3F hidden
};

// One row of the field table: the style of an entry field and of a protected one.
struct FieldRow {
    // A starting point for field_style, which replaces its underline unless the field is hidden.
    Style entry;
    // Used unchanged, so a protected field shows just the modifiers written in its row.
    Style protected_;
};
// The same style for both kinds of field. On screen they still differ when visible, since
// field_style underlines the entry field.
constexpr FieldRow both(Colour fg, Colour bg = kSame, std::uint8_t mods = 0) {
    return {run(fg, bg, mods), run(fg, bg, mods)};
}
// White background when protected.
constexpr FieldRow on_white_if_protected(Colour fg) {
    // The entry style leaves the background alone; the white one sets protected text apart.
    return {run(fg), run(fg, kWhite)};
}

// The position in the array is the code, so a row left out would shift the codes after it. Hidden
// rows matter here, unlike in the table above: draw_field writes their spaces in this style, so a
// protected "2F" field appears as blank cells on white.
constexpr std::array<FieldRow, 32> kFieldStyles = {
    both(kGreen),                                                     // 20
    both(kSame, kGreen),                                              // 21
    FieldRow{run(kGreen, kSame, kB), run(kGreen, kBlack, kB)},        // 22
    both(kSame, kWhite),                                              // 23
    on_white_if_protected(kGreen),                                    // 24
    both(kSame, kGreen),                                              // 25
    FieldRow{run(kWhite, kSame, kB), run(kGreen, kWhite, kB)},        // 26
    both(kSame),                                                      // 27
    on_white_if_protected(kRed),                                      // 28
    both(kSame, kRed),                                                // 29
    FieldRow{run(kRed, kSame, kBlink), run(kRed, kWhite)},            // 2A
    FieldRow{run(kWhite, kRed, kBlink), run(kWhite, kRed)},           // 2B
    on_white_if_protected(kRed),                                      // 2C
    both(kWhite, kRed),                                               // 2D
    both(kRed, kSame, kBlink),                                        // 2E
    on_white_if_protected(kRed),                                      // 2F
    on_white_if_protected(kTurquoise),                                // 30
    both(kSame, kTurquoise),                                          // 31
    on_white_if_protected(kYellow),                                   // 32
    both(kSame, kYellow),                                             // 33
    on_white_if_protected(kTurquoise),                                // 34
    both(kSame, kTurquoise),                                          // 35
    on_white_if_protected(kYellow),                                   // 36
    both(kTurquoise),                                                 // 37
    on_white_if_protected(kPink),                                     // 38
    both(kSame, kPink),                                               // 39
    on_white_if_protected(kBlue),                                     // 3A
    both(kBlack, kBlue),                                              // 3B
    on_white_if_protected(kPink),                                     // 3C
    both(kSame, kPink),                                               // 3D
    on_white_if_protected(kBlue),                                     // 3E
    on_white_if_protected(kBlue),                                     // 3F
};

}  // namespace

// The match is exact, so "2f" does not count as hidden; row_of refuses it as well, and it is
// styled like "20". Drawing and pasting both rely on this test, to blank a field's text and to
// pass the field over.
bool is_hidden_attribute(std::string_view attribute) {
    return attribute == "27" || attribute == "2F" || attribute == "37" || attribute == "3F";
}

Style text_run_style(std::string_view attribute) {
    // An unknown, empty or lower-case code falls back to row 0, plain green text.
    return kTextRunStyles[row_of(attribute).value_or(0)];
}

// The flags choose the half of the row, the attribute chooses the row. The table entry is copied
// before the underline is added, so the table itself stays as written.
Style field_style(std::string_view attribute, FieldFlags flags) {
    const bool is_protected = flags.contains(PROTECTED);
    const FieldRow& row = kFieldStyles[row_of(attribute).value_or(0)];
    Style style = is_protected ? row.protected_ : row.entry;
    // A hidden field gets no underline, and a protected one keeps its row's modifiers. For an
    // entry field with "22", the row's bold passes the mask and the underline is added, which
    // gives bold and underlined.
    if (!is_protected && !is_hidden_attribute(attribute)) {
        // The entry underline replaces any underline of the row; bold and blink stay.
        style.add_modifier = static_cast<std::uint8_t>((style.add_modifier & (kB | kBlink)) | kU);
        // The line is green whatever the text colour: an entry field with "28" has red text over a
        // green underline.
        style.underline_color = kGreen;
    }
    return style;
}

}  // namespace tuiostrel
