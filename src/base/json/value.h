// JSON values and how every program writes them.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace vantrel::json {

// A generic value; its objects keep their members sorted by key (byte order).
using Value = nlohmann::json;
// A value whose objects keep members in insertion order: for records written in a fixed order.
using OrderedValue = nlohmann::ordered_json;

// The same value with its objects' members in the generic value's order (sorted by key), made
// without writing it out and reading it back.
OrderedValue to_ordered(const Value& value);

// Compact text (no spaces). Strings escape `"`, `\`, \b \f \n \r \t and the other
// control characters as \u00xx (lower-case hex); "/" and non-ASCII are written as
// they are; invalid UTF-8 is replaced by U+FFFD.
std::string write(const Value& value);
std::string write(const OrderedValue& value);

}  // namespace vantrel::json
