// The rule for the ids of applications, view containers, views and commands: 1 to 255 bytes,
// dot-separated parts each made of "a"-"z", "0"-"9" and "-", none empty.
#pragma once

#include <string_view>

#include "base/error.h"

namespace vantrel::packages {

// Fails with "invalid <kind> id: <value>".
ErrorOr<void> validate_identifier(std::string_view kind, std::string_view value);

}  // namespace vantrel::packages
