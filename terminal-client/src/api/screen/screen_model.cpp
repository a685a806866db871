/*
 * Turns the stored reply and the cursor into a ScreenModel, a value of its own that the drawing
 * can use without going back to the JSON. build_screen_model calls one reader per part of the
 * reply; the first error returns at once and the half-filled model is dropped. Optional parts that
 * are absent give an empty result, while a malformed element inside a part that is present fails
 * the whole build. The flag fields_loaded decides whether the input fields come from the reply or
 * from the state.
 */
#include "api/screen/screen_model.h"

#include <fmt/format.h>

#include "api/screen/input_field_parsing.h"
#include "api/screen/reply_values.h"

namespace tuiostrel {

namespace {

using nlohmann::json;
using vantrel::ErrorOr;

ErrorOr<std::vector<TextRun>> read_output(const json& reply_value) {
    std::vector<TextRun> runs;
    const json* output = reply::find(reply_value, "output");
    // A reply without an "output" array is valid and simply has no text.
    if (output == nullptr || !output->is_array()) return runs;
    runs.reserve(output->size());
    for (std::size_t i = 0; i < output->size(); ++i) {
        const json& element = (*output)[i];
        // Prefix for the key names in error texts: the third element gives "output[2].", and a bad
        // column there is reported as "output[2].col".
        const std::string at = fmt::format("output[{}].", i);
        TextRun run;
        run.text = TRY(reply::require_string(element, "dta", at + "dta"));
        run.attribute = TRY(reply::require_string(element, "atr", at + "atr"));
        // The column may be negative here, unlike the row, because x is not taken from it directly
        // but worked out by column_with_offset.
        const std::int64_t col = TRY(reply::require_integer(element, "col", at + "col"));
        run.y = reply::low16(TRY(reply::require_non_negative(element, "lin", at + "lin")));
        run.x = column_with_offset(col, element);
        runs.push_back(std::move(run));
    }
    return runs;
}

// No legend unless "keys" is an array; then "settings" and its separator are needed even when
// the array is empty.
ErrorOr<std::vector<TextRun>> read_legend(const json& reply_value) {
    std::vector<TextRun> legend;
    const json* keys = reply::find(reply_value, "keys");
    if (keys == nullptr || !keys->is_array()) return legend;
    const json* settings = reply::find(reply_value, "settings");
    if (settings == nullptr) return vantrel::make_error(reply::not_present("settings"));
    if (!settings->is_object()) return vantrel::make_error(reply::not_a("settings", reply::kObject));
    const std::string separator =
        TRY(reply::require_string(*settings, "showOptionSeparator", "settings.showOptionSeparator"));
    legend.reserve(keys->size());
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const json& element = (*keys)[i];
        const std::string at = fmt::format("keys[{}].", i);
        const std::string text = TRY(reply::require_string(element, "text", at + "text"));
        const std::string id = TRY(reply::require_string(element, "id", at + "id"));
        TextRun run;
        run.x = reply::low16(TRY(reply::require_non_negative(element, "col", at + "col")));
        run.y = reply::low16(TRY(reply::require_non_negative(element, "lin", at + "lin")));
        TRY(reply::require_integer(element, "len", at + "len"));  // carried, not drawn
        // With id "F3" and text "Exit", the separator "=" gives "F3=Exit" and an empty separator
        // gives "F3 Exit". The run's attribute stays empty, since the legend carries none.
        run.text = id + (separator.empty() ? std::string(" ") : separator) + text;
        legend.push_back(std::move(run));
    }
    return legend;
}

// Takes the first element of "message" and ignores later ones. The text starts in column 1 of the
// message line, which is why err_line has to be read before this call.
ErrorOr<std::optional<TextRun>> read_message(const json& reply_value, std::uint16_t err_line) {
    const json* message = reply::find(reply_value, "message");
    if (message == nullptr || !message->is_array() || message->empty()) return std::nullopt;
    TextRun run;
    run.text = TRY(reply::require_string((*message)[0], "text", "message[0].text"));
    run.attribute = std::string(kBrightAttribute);
    run.x = 1;
    run.y = err_line;
    return run;
}

// Row first, then column; its last character stands in column `width`.
TextRun position_indicator(Position cursor, std::uint16_t width, std::uint16_t err_line) {
    TextRun run;
    run.text = fmt::format("{}/{}", cursor.y, cursor.x);
    run.attribute = std::string(kBrightAttribute);
    // For width 80 and the cursor in row 5, column 12, the text "5/12" has 4 characters, so x is
    // 80 - 4 + 1 = 77 and the run covers columns 77 to 80.
    run.x = static_cast<std::uint16_t>(width - run.text.size() + 1);
    run.y = err_line;
    return run;
}

std::optional<std::size_t> focus_of(const json& reply_value, std::size_t field_count) {
    const auto k = reply::as_integer(reply::find(reply_value, "focus"));
    // The number is 1-based: with 3 fields, 1 to 3 are accepted, while 0, 4 or a negative number
    // leave the cursor without a focus field. Testing for less than 1 first keeps negative numbers
    // away from the unsigned cast.
    if (!k || *k < 1 || static_cast<std::uint64_t>(*k) > field_count) return std::nullopt;
    return static_cast<std::size_t>(*k);
}

}  // namespace

ErrorOr<ScreenModel> build_screen_model(const App& app) {
    const json& reply_value = app.reply;
    ScreenModel model;
    // The width comes first because parsing the input fields needs it. Only the low 16 bits are
    // kept, so 65537 would become 1.
    model.width = reply::low16(TRY(reply::require_integer(reply_value, "width", "width")));
    model.err_line = reply::low16(TRY(reply::require_integer(reply_value, "errLin", "errLin")));
    model.output = TRY(read_output(reply_value));
    if (!app.fields_loaded) {
        model.fields = TRY(parse_input_fields(reply_value, model.width));
        model.focus = focus_of(reply_value, model.fields.size());
    } else {
        // Edited fields are copied from the state as long as the reply has a non-empty "input"
        // array. The focus stays empty on this path, so a later frame does not ask for the cursor
        // to be put back on the focus field.
        const json* input = reply::find(reply_value, "input");
        if (input != nullptr && input->is_array() && !input->empty()) model.fields = app.fields;
    }
    model.legend = TRY(read_legend(reply_value));
    model.message = TRY(read_message(reply_value, model.err_line));
    // Uses the cursor as the state holds it at this call, not the position of the focus field
    // found above.
    model.indicator = position_indicator(app.cursor, model.width, model.err_line);
    return model;
}

}  // namespace tuiostrel
