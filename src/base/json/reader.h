// The strict typed reader: parse a text into a Node, then decode it into a type.
//   auto info = TRY(json::read<Info>(text));
// Errors read like "missing field `kind` at line 1 column 2".
#pragma once

#include <string_view>

#include "base/error.h"
#include "base/json/decoder.h"
#include "base/json/node.h"
#include "base/json/record.h"
#include "base/json/variants.h"

namespace vantrel::json {

template <class T>
ErrorOr<T> read(std::string_view text) {
    const Node node = TRY(parse(text));
    return decode<T>(node);
}

}  // namespace vantrel::json
