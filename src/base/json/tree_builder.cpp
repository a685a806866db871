/*
 * Turns a stream of SAX events into one Node tree without recursion. Containers still open wait on
 * a stack of frames; a finished value goes into the innermost frame, or becomes the root when none
 * is open, and closing a container pops its frame and hands the result to the level above.
 * Accepted values, keys and opening brackets move accepted_end_ forward, which with the top
 * frame's state is enough to reread the text after a parser error. The first error recorded is
 * kept, and finish comes last because it moves the result out.
 */
#include "base/json/tree_builder.h"

#include <cmath>

namespace vantrel::json::detail {

bool TreeBuilder::add(Node node, std::size_t end) {
    accepted_end_ = end;
    if (frames_.empty()) {
        root_ = std::move(node);
        return true;
    }
    Frame& frame = frames_.back();
    if (frame.is_array) {
        frame.elements.push_back(std::move(node));
    } else {
        // Clearing has_key moves expecting() on from the colon to the next member. A repeated key
        // is appended as one more member.
        frame.members.emplace_back(std::move(frame.key), std::move(node));
        frame.has_key = false;
    }
    return true;
}

bool TreeBuilder::add_number(Node node) {
    // For "01" the token ends at 1, the byte there is a digit, and the fault is placed at 2, just
    // after it.
    const std::size_t end = number_end();
    // The lexer ends "01" after the "0"; the strict reader refuses leading zeros.
    if (!read_.reached_end && end < text_.size() && text_[end] >= '0' && text_[end] <= '9')
        return fail(messages::invalid_number, end + 1);
    return add(std::move(node), end);
}

bool TreeBuilder::null() { return add(Node::null(at(token_end())), token_end()); }

bool TreeBuilder::boolean(bool value) { return add(Node::boolean(value, at(token_end())), token_end()); }

bool TreeBuilder::number_integer(std::int64_t value) {
    // Only negative numbers arrive here; "-0" reads as the floating point -0.0.
    if (value == 0) return add_number(Node::floating(-0.0, at(number_end())));
    return add_number(Node::integer(value, at(number_end())));
}

bool TreeBuilder::number_unsigned(std::uint64_t value) {
    return add_number(Node::unsigned_integer(value, at(number_end())));
}

bool TreeBuilder::number_float(double value, const std::string&) {
    return add_number(Node::floating(value, at(number_end())));
}

bool TreeBuilder::string(std::string& value) {
    return add(Node::string(std::move(value), at(token_end())), token_end());
}

bool TreeBuilder::binary(Value::binary_t&) { return fail(messages::expected_value, token_end()); }

bool TreeBuilder::open(bool is_array) {
    // Tested before the push, so no more than max_depth containers are ever open at once.
    if (frames_.size() >= max_depth) return fail(messages::recursion_limit_exceeded, token_end());
    frames_.push_back(Frame{.is_array = is_array});
    accepted_end_ = token_end();
    return true;
}

bool TreeBuilder::start_object(std::size_t) { return open(false); }

bool TreeBuilder::start_array(std::size_t) { return open(true); }

bool TreeBuilder::key(std::string& key) {
    Frame& frame = frames_.back();
    frame.key = std::move(key);
    frame.has_key = true;
    accepted_end_ = token_end();
    return true;
}

bool TreeBuilder::end_object() {
    // The frame is popped before add runs, because add puts the value into whichever frame is then
    // on top, and that has to be the parent.
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    return add(Node::object(std::move(frame.members), at(token_end())), token_end());
}

bool TreeBuilder::end_array() {
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    return add(Node::array(std::move(frame.elements), at(token_end())), token_end());
}

Expecting TreeBuilder::expecting() const {
    if (frames_.empty()) return root_ ? Expecting::end : Expecting::value;
    const Frame& frame = frames_.back();
    if (frame.is_array) return frame.elements.empty() ? Expecting::first_element : Expecting::next_element;
    // Looked at before the members: after `{"a":1,"b"` there is already a member, yet a colon is
    // due.
    if (frame.has_key) return Expecting::colon;
    return frame.members.empty() ? Expecting::first_key : Expecting::next_member;
}

bool TreeBuilder::parse_error(std::size_t, const std::string&, const Value::exception&) {
    // nlohmann's own texts are not ours: read again from the last accepted point.
    const auto fault = find_syntax_fault(text_, accepted_end_, expecting());
    if (fault) return fail(fault->message, fault->offset);
    return fail(messages::expected_value, read_.consumed);
}

bool TreeBuilder::fail(std::string_view message, std::size_t offset) {
    // Returning false makes nlohmann stop parsing, so callers can return this result directly.
    if (!error_) error_ = error_at(at(offset), std::string(message));
    return false;
}

ErrorOr<Node> TreeBuilder::finish(bool accepted) {
    // nlohmann takes a NUL byte for the end of the text; the strict reader does not.
    if (accepted && !error_) {
        if (const auto fault = find_syntax_fault(text_, accepted_end_, Expecting::end))
            fail(fault->message, fault->offset);
    }
    if (error_) return std::unexpected(std::move(*error_));
    // Covers a refusal that left no error behind, and keeps the root from being read when it was
    // never set.
    if (!accepted || !root_) return std::unexpected(error_at(at(read_.consumed), std::string(messages::expected_value)));
    return std::move(*root_);
}

}  // namespace vantrel::json::detail
