// The two ways a configuration value takes in another one, member by member in key order.
#pragma once

#include "base/json/value.h"

namespace vantrel::tov {

// Adds what `stored` lacks: when both are objects, each member of `defaults` missing from
// `stored` is copied in and each member on both sides is merged again the same way. A stored
// value that is not an object (a string, a number, an array) is kept as it is.
void merge_config_defaults(json::Value& stored, const json::Value& defaults);

// Lays `patch` over `stored`: when both are objects, each member of the patch is copied in when
// missing and merged again the same way when present; otherwise `stored` becomes a copy of the
// patch, so arrays are replaced whole.
void merge_config_overwrite(json::Value& stored, const json::Value& patch);

}  // namespace vantrel::tov
