// The field format word ("ffw"): a hexadecimal number whose bits say how an input field behaves.
#pragma once

#include <string_view>

#include "ffw/field_flags.h"

namespace tuiostrel {

// Never fails: a word that is not a signed 32-bit hexadecimal number (an optional "0x", then an
// optional sign and hex digits) gives no flags.
[[nodiscard]] FieldFlags decode_field_format(std::string_view word);

}  // namespace tuiostrel
