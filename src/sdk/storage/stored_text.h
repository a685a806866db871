// The text a stored value is kept as, written straight from the call's parsed value: no second
// tree of it is built on the way to the file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/json/node.h"
#include "base/json/value.h"

namespace vantrel::sdk::storage {

// The value's text in the file: spread over lines, each level indented by two
// spaces, ": " after a member's name, members sorted by the bytes of their names at every
// level (of a name given twice, the last member counts), no line feed at the end. Strings are
// written as the JSON writer writes them (lower-case \u00xx for control characters, "/" and
// non-ASCII as they are, invalid UTF-8 as U+FFFD), numbers as the JSON writer writes them.
// The same text as the generic value's pretty form: stored_text(node) ==
// stored_text(node.to_value()). An unread value is written from its checked text in one pass.
std::string stored_text(const json::Node& value);
std::string stored_text(const json::Value& value);

// Takes the next piece of a stored text; false when it could not (the writing stops there).
using StoredTextSink = std::function<bool(std::string_view piece)>;

// The same text as stored_text(value), handed to `sink` in pieces of about 256 KiB as it is
// made, so that no buffer of the whole text is grown (an unread value's text is handed over
// whole: its objects are sorted in place); false when the sink refused a piece.
bool write_stored_text(const json::Node& value, const StoredTextSink& sink);

}  // namespace vantrel::sdk::storage
