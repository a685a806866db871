// One text frame of the page, read once with the strict reader: every handler of the session
// looks at this reading instead of reading the text again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/node.h"
#include "base/json/value.h"

namespace vantrel::tov {

class ClientFrame {
public:
    explicit ClientFrame(std::string text);

    // The text as it came.
    const std::string& text() const { return text_; }
    std::string take_text() && { return std::move(text_); }
    // The text without the white space around it.
    std::string_view trimmed() const { return std::string_view(text_).substr(trimmed_at_, trimmed_size_); }
    // The trimmed text read as JSON, as the tree and as a value; none when it is not JSON.
    const std::optional<json::Node>& node() const { return node_; }
    const std::optional<json::Value>& value() const { return value_; }
    // The text as it came reads as the same value: only JSON white space (space, tab, line feed,
    // carriage return) is around it.
    bool value_as_sent() const { return value_ && as_sent_; }
    // The value when it is an object.
    const json::Value* object() const { return value_ && value_->is_object() ? &*value_ : nullptr; }
    // The object's "type" when it is a text; empty otherwise.
    std::string_view type() const;

private:
    std::string text_;
    std::size_t trimmed_at_ = 0;
    std::size_t trimmed_size_ = 0;
    std::optional<json::Node> node_;
    std::optional<json::Value> value_;
    bool as_sent_ = false;
};

}  // namespace vantrel::tov
