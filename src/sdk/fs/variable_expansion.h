// The two passes over environment variables that a path text of the file commands goes
// through. Both read the process environment afresh.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::sdk::fs {

// The lenient pass: "${name}" (any text up to the first "}") and "$name" (ASCII letters, digits
// and "_", possibly none) become the variable's value. A variable that is not set, whose value
// is not UTF-8, or whose name is empty or holds a NUL gives nothing. A "${" without a "}"
// after it keeps its "$".
std::string expand_variables_leniently(std::string_view text);

// The strict pass, for a text that still holds a "$": "$$" is "$"; "$name" (Unicode letters,
// numbers and "_") and "${name}" or "${name:-default}" become the value. A variable that is
// missing (without a default) or not UTF-8 fails with "error looking key '<name>' up: ...".
// Any other "$", and a "${" without a "}" after it, stays.
ErrorOr<std::string> expand_variables_strictly(std::string_view text);

}  // namespace vantrel::sdk::fs
