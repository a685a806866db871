/*
 * Decodes the field's text and writes it cell by cell in a single style taken from the field's
 * attribute and flags.
 */
#include "component/field_drawing.h"

#include "api/screen/cell_writing.h"
#include "component/field_text.h"
#include "ffw/attribute_styles.h"

namespace tuiostrel {

void draw_field(const InputField& field, term::Buffer& frame) {
    if (field.text.empty()) return;
    const term::Style style = field_style(field.attribute, field.flags);
    const bool hidden = is_hidden_attribute(field.attribute);
    std::uint32_t x = field.x;
    std::uint32_t y = field.y;
    for (char32_t ch : field_text::decode(field.text)) {
        // Columns count from 1: on a screen 80 wide, the character after column 80 goes to column
        // 1 of the next row.
        if (x > field.screen_width) {
            x = 1;
            ++y;
        }
        if (frame.contains(x, y)) {
            const auto& cell_text = hidden ? std::string(" ") : field_text::encode(ch);
            write_cell(frame.at(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)), cell_text, style);
        }
        // Skipped cells advance the column too, so later characters keep their places.
        ++x;
    }
}

}  // namespace tuiostrel
