// What one frame shows, read from the stored screen reply: text runs, input fields, the key
// legend, the message and the position indicator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/app.h"
#include "base/error.h"

namespace tuiostrel {

inline constexpr std::string_view kBrightAttribute = "22";  // message and position indicator

// One run of text on the screen, drawn left to right, one character per cell.
struct TextRun {
    std::string text;       // UTF-8
    std::string attribute;  // a display attribute code, "20" to "3F"
    std::uint16_t x = 0;    // the cell of the first character
    std::uint16_t y = 0;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct ScreenModel {
    std::vector<TextRun> output;
    std::uint16_t width = 0;   // the last column a field uses before it continues on the next row
    std::uint16_t err_line = 0;
    // Parsed from the reply when the state's fields are not loaded, else a copy of them.
    std::vector<InputField> fields;
    std::vector<TextRun> legend;
    std::optional<TextRun> message;
    TextRun indicator;
    // The 1-based number of the field that gets the cursor, when "focus" names one.
    std::optional<std::size_t> focus;
};

// Reads everything before anything is drawn, so that a reply that lacks a key that the drawing
// needs fails whole, with an error that names the key. Changes nothing.
[[nodiscard]] vantrel::ErrorOr<ScreenModel> build_screen_model(const App& app);

}  // namespace tuiostrel
