// Display attributes: the two-character codes "20" to "3F" that the screen server gives every
// bit of text, turned into cell styles. Text runs and input fields use different tables.
#pragma once

#include <string_view>

#include "ffw/field_flags.h"
#include "term/cell.h"

namespace tuiostrel {

// True exactly for "27", "2F", "37" and "3F": text that is not shown.
[[nodiscard]] bool is_hidden_attribute(std::string_view attribute);

// The style of a text run (output text, key legend, message line, position indicator).
// Unknown codes, lower-case codes and texts that are not two bytes long get the style of "20".
// Callers skip hidden runs before asking.
[[nodiscard]] term::Style text_run_style(std::string_view attribute);

// The style of the characters of an input field, the entry underline included: a field that is
// neither protected nor hidden is underlined in green.
[[nodiscard]] term::Style field_style(std::string_view attribute, FieldFlags flags);

}  // namespace tuiostrel
