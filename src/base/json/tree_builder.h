// Internal to the JSON parser: the SAX handler that builds the Node tree straight
// from nlohmann's events, giving each value the place just after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/counting_iterator.h"
#include "base/json/node.h"
#include "base/json/syntax_fault.h"
#include "base/json/text_positions.h"

namespace vantrel::json::detail {

class TreeBuilder {
 public:
    TreeBuilder(std::string_view text, const ReadState& read) : text_(text), read_(read), positions_(text) {}

    // nlohmann's SAX interface.
    bool null();
    bool boolean(bool value);
    bool number_integer(std::int64_t value);
    bool number_unsigned(std::uint64_t value);
    bool number_float(double value, const std::string& text);
    bool string(std::string& value);
    bool binary(Value::binary_t& value);
    bool start_object(std::size_t elements);
    bool key(std::string& key);
    bool end_object();
    bool start_array(std::size_t elements);
    bool end_array();
    bool parse_error(std::size_t position, const std::string& last_token, const Value::exception& error);

    // After nlohmann has finished: the tree, or the first error.
    ErrorOr<Node> finish(bool accepted);

 private:
    struct Frame {
        bool is_array;
        std::vector<Node> elements;
        Node::Members members;
        std::string key;
        bool has_key = false;
    };

    // Bytes read up to the end of the token just handed over. A number is only
    // known to end once the lexer has read one byte past it, unless the text ended.
    std::size_t token_end() const { return read_.consumed; }
    std::size_t number_end() const { return read_.reached_end ? read_.consumed : read_.consumed - 1; }
    Position at(std::size_t offset) { return positions_.after(offset); }

    bool add(Node node, std::size_t end);
    bool add_number(Node node);
    bool open(bool is_array);
    bool fail(std::string_view message, std::size_t offset);
    Expecting expecting() const;

    std::string_view text_;
    const ReadState& read_;
    TextPositions positions_;
    std::vector<Frame> frames_;
    std::optional<Node> root_;
    std::size_t accepted_end_ = 0;  // bytes read when the last value or key was accepted
    std::optional<Error> error_;
};

}  // namespace vantrel::json::detail
