#include "api/screen/render_screen.h"

#include <span>

#include "api/screen/cell_writing.h"
#include "api/screen/screen_model.h"
#include "api/screen/screen_overlays.h"
#include "api/screen/wrap_field.h"
#include "base/log/log.h"
#include "component/field_drawing.h"
#include "component/field_text.h"
#include "ffw/attribute_styles.h"
#include "ffw/palette.h"

namespace tuiostrel {

namespace {

constexpr vantrel::log::Category kLog("tuiostrel::screen");

// The state takes the fields drawn; the first frame of a screen also places the cursor on the
// focused field.
void take_fields(App& app, ScreenModel& model) {
    app.fields = model.fields;
    if (app.fields_loaded) return;
    if (model.focus) {
        const InputField& target = app.fields[*model.focus - 1];
        app.cursor = {target.x, target.y};
    }
    app.fields_loaded = true;
}

void fill_background(term::Buffer& frame) {
    frame.reset();
    for (std::uint16_t y = 0; y < frame.height(); ++y) {
        for (std::uint16_t x = 0; x < frame.width(); ++x) {
            term::Cell& cell = frame.at(x, y);
            cell.fg = palette::kBlack;
            cell.bg = palette::kBlack;
        }
    }
}

// Protected text runs (output text, the key legend, the message and the position indicator), in
// order, each over the earlier ones. A run with a hidden attribute changes no cell; a run that
// reaches the edge of the frame loses the rest of its characters.
void draw_text_runs(std::span<const TextRun> runs, term::Buffer& frame) {
    for (const TextRun& run : runs) {
        if (is_hidden_attribute(run.attribute)) continue;
        const term::Style style = text_run_style(run.attribute);
        std::uint32_t x = run.x;
        for (char32_t ch : field_text::decode(run.text)) {
            if (!frame.contains(x, run.y)) break;
            write_cell(frame.at(static_cast<std::uint16_t>(x), run.y), field_text::encode(ch), style);
            ++x;
        }
    }
}

std::vector<FieldSegment> cells_of(const std::vector<InputField>& fields) {
    std::vector<FieldSegment> segments;
    for (const InputField& field : fields) {
        auto rows = wrap_field(field);
        segments.insert(segments.end(), rows.begin(), rows.end());
    }
    return segments;
}

// The corners are cleared before the clipboard is written. A failed write is not retried: the
// request is spent either way, so the frame after it does not try again.
void copy_selection(App& app, const term::Buffer& frame) {
    const std::string text = copy_text(frame, rect_between(*app.selection_anchor, *app.selection_end));
    app.selection_anchor.reset();
    app.selection_end.reset();
    app.copy_requested = false;
    if (!app.clipboard) return;
    if (auto written = app.clipboard->set_text(text); !written && app.debug)
        vantrel::log::info(kLog, "Clipboard write failed", {{"error", written.error().chain()}});
}

}  // namespace

vantrel::ErrorOr<void> load_screen_fields(App& app) {
    if (app.fields_loaded) return {};
    ScreenModel model = TRY(build_screen_model(app));
    take_fields(app, model);
    return {};
}

vantrel::ErrorOr<void> render_screen(App& app, term::Buffer& frame) {
    ScreenModel model = TRY(build_screen_model(app));
    take_fields(app, model);

    fill_background(frame);
    if (app.ruler) draw_ruler_column(frame, app.cursor.x);
    draw_text_runs(model.output, frame);
    for (const InputField& field : app.fields) draw_field(field, frame);
    draw_text_runs(model.legend, frame);
    if (model.message) draw_text_runs(std::span(&*model.message, 1), frame);
    draw_text_runs(std::span(&model.indicator, 1), frame);
    if (app.ruler) draw_ruler_row(frame, app.cursor.y, cells_of(app.fields));
    if (app.copy_requested && app.selection_anchor && app.selection_end) copy_selection(app, frame);
    if (app.selection_anchor && app.selection_end)
        highlight(frame, rect_between(*app.selection_anchor, *app.selection_end));
    draw_cursor(frame, app.cursor, app.insert_mode);
    return {};
}

}  // namespace tuiostrel
