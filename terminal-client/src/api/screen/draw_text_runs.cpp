/*
 * Writes each visible run into the frame from its start column, one cell per decoded character.
 */
#include "api/screen/draw_text_runs.h"

#include "api/screen/cell_writing.h"
#include "component/field_text.h"
#include "ffw/attribute_styles.h"

namespace tuiostrel {

void draw_text_runs(std::span<const TextRun> runs, term::Buffer& frame) {
    for (const TextRun& run : runs) {
        if (is_hidden_attribute(run.attribute)) continue;
        const term::Style style = text_run_style(run.attribute);
        // Counted in 32 bits so that the step after column 65535 gives 65536 instead of wrapping
        // to 0.
        std::uint32_t x = run.x;
        for (char32_t ch : field_text::decode(run.text)) {
            if (!frame.contains(x, run.y)) break;
            write_cell(frame.at(static_cast<std::uint16_t>(x), run.y), field_text::encode(ch), style);
            ++x;
        }
    }
}

}  // namespace tuiostrel
