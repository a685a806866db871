/*
 * Turns the "input" array of a reply into field records. Each element has its required keys
 * checked before its record is filled, and the first bad element ends the parse with an error, so
 * a caller gets the complete list or none. Optional texts fall back to empty, and numbers are cut
 * to 16 bits.
 */
#include "api/screen/input_field_parsing.h"

#include <fmt/format.h>

#include "api/screen/reply_values.h"
#include "component/field_text.h"
#include "ffw/field_format.h"

namespace tuiostrel {

namespace {

// A value of another type is treated like a missing one.
std::string text_or_empty(const nlohmann::json& element, std::string_view key) {
    const std::string* s = reply::as_string(reply::find(element, key));
    return s ? *s : std::string();
}

}  // namespace

std::uint16_t column_with_offset(std::int64_t col, const nlohmann::json& element) {
    const std::int64_t off = reply::as_integer(reply::find(element, "off")).value_or(0);
    // Added as unsigned numbers, where overflow wraps instead of being undefined. A negative
    // offset still works: column 10 with "off" -3 gives 7.
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(col) + static_cast<std::uint64_t>(off));
}

vantrel::ErrorOr<std::vector<InputField>> parse_input_fields(const nlohmann::json& reply_value,
                                                            std::uint16_t screen_width) {
    std::vector<InputField> fields;
    const nlohmann::json* input = reply::find(reply_value, "input");
    if (input == nullptr || !input->is_array()) return fields;
    fields.reserve(input->size());
    for (std::size_t i = 0; i < input->size(); ++i) {
        const nlohmann::json& element = (*input)[i];
        const std::string* id = reply::as_string(reply::find(element, "id"));
        if (id == nullptr) return vantrel::make_error(std::string(reply::kIdNotPresent));
        // Prefix for error texts, so that a bad third element is reported as "input[2].col".
        const std::string at = fmt::format("input[{}].", i);
        const std::int64_t col = TRY(reply::require_integer(element, "col", at + "col"));
        const std::uint64_t lin = TRY(reply::require_non_negative(element, "lin", at + "lin"));
        const std::uint64_t len = TRY(reply::require_non_negative(element, "len", at + "len"));

        InputField field;
        field.id = *id;
        field.length = reply::low16(len);
        field.text = text_or_empty(element, "dta");
        // Padded to the field's length in characters; a longer text stays whole.
        const std::size_t chars = field_text::count(field.text);
        // Uses the length already cut to 16 bits. With length 5, "ab" gets three blanks; a
        // two-byte letter counts once, so it does not shorten the padding.
        if (chars < field.length) field.text.append(field.length - chars, ' ');
        field.format_word = text_or_empty(element, "ffw");
        field.attribute = text_or_empty(element, "atr");
        field.flags = decode_field_format(field.format_word);
        field.x = column_with_offset(col, element);
        field.y = reply::low16(lin);
        // The position in the array, counted from 0.
        field.index = static_cast<std::uint16_t>(i);
        field.screen_width = screen_width;
        fields.push_back(std::move(field));
    }
    return fields;
}

}  // namespace tuiostrel
