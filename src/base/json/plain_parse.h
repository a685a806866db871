// Internal to the JSON parser: the common case read quickly. A text that is valid JSON as the
// strict reader takes it is read straight into the tree, in one pass over its bytes, without
// nlohmann's lexer (which takes a call's 1 MiB value several times as long as writing it to a
// file); any other text gives nothing, and the caller reads it again the slow way, whose
// errors are the reader's texts. For every text both ways accept, both give the same tree,
// positions included (base/json/plain_parse_test.cpp compares them).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/node.h"

namespace vantrel::json::detail {

// The tree of `text`, or nothing when the text is not valid JSON or holds what this reader
// leaves to the slow one (a number out of its type's range).
std::optional<Node> parse_plain(std::string_view text);
// The same of bytes [from, to) of `document`, with positions counted from its start.
std::optional<Node> parse_plain(std::string_view document, std::size_t from, std::size_t to);
// The same of a shared text, leaving the values that `options` names unread.
std::optional<Node> parse_plain(const std::shared_ptr<const std::string>& text, ParseOptions options);

// The slow way alone: nlohmann's SAX parser and the tree builder, with the reader's errors.
ErrorOr<Node> parse_with_lexer(std::string_view text);

}  // namespace vantrel::json::detail
