// The input fields of a screen reply, as the drawing builds them once per reply.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "api/app.h"
#include "base/error.h"

namespace tuiostrel {

// One field per element of "input", in array order; none when "input" is absent, not an array or
// empty. An element without a string "id" gives the error "ID not present"; one without "col",
// "lin" or "len" of the right type an error that names that key.
[[nodiscard]] vantrel::ErrorOr<std::vector<InputField>> parse_input_fields(const nlohmann::json& reply,
                                                                          std::uint16_t screen_width);

// "col" plus "off" (0 when "off" is absent or not an integer), summed before the cut to 16 bits.
[[nodiscard]] std::uint16_t column_with_offset(std::int64_t col, const nlohmann::json& element);

}  // namespace tuiostrel
