// The parsed tree: each value with the place in the text just after it. Objects
// keep their members in text order, repeated keys included, so typed decoding can
// report duplicates and custom decoders see members as they arrived.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.h"
#include "base/json/messages.h"
#include "base/json/value.h"

namespace vantrel::json {

// A value that the reader has checked but left as the text it came in: a large value of a
// message whose reader asked for it (see ParseOptions). It shares the message's text.
struct UnreadText {
    std::shared_ptr<const std::string> document;
    std::size_t begin = 0;
    std::size_t end = 0;

    std::string_view text() const { return std::string_view(*document).substr(begin, end - begin); }
};

class Node {
 public:
    // `unread`: a string, array or object kept as its checked text (see read()).
    enum class Kind { null, boolean, integer, unsigned_integer, floating, string, array, object, unread };
    using Members = std::vector<std::pair<std::string, Node>>;

    Node() = default;  // null at line 1 column 0

    static Node null(Position at) { return Node(std::monostate{}, at); }
    static Node boolean(bool value, Position at) { return Node(value, at); }
    // A negative integer (non-negative ones are unsigned_integer, as the parser gives them).
    static Node integer(std::int64_t value, Position at) { return Node(value, at); }
    static Node unsigned_integer(std::uint64_t value, Position at) { return Node(value, at); }
    static Node floating(double value, Position at) { return Node(value, at); }
    static Node string(std::string value, Position at) { return Node(Boxed<std::string>(std::move(value)), at); }
    static Node array(std::vector<Node> elements, Position at) {
        return Node(Boxed<std::vector<Node>>(std::move(elements)), at);
    }
    static Node object(Members members, Position at) { return Node(Boxed<Members>(std::move(members)), at); }
    static Node unread(UnreadText text, Position at) { return Node(Boxed<UnreadText>(std::move(text)), at); }

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    Position position() const { return position_; }
    bool is_null() const { return kind() == Kind::null; }

    // Each accessor expects its own kind; on another kind it returns false, 0 or empty.
    bool as_bool() const;
    std::int64_t as_int() const;
    std::uint64_t as_uint() const;
    double as_double() const;  // any number kind, converted
    const std::string& as_string() const;
    const std::vector<Node>& elements() const;
    const Members& members() const;
    // The members moved out, for taking a subtree apart without copying it; empty when this
    // is not an object.
    Members take_members() &&;
    // The checked text of an unread value; null for any other kind.
    const UnreadText* unread_text() const;
    // The tree of an unread value, read from its text with positions in the whole message;
    // a copy of this node for any other kind.
    ErrorOr<Node> read() const;

    // How error texts name this value: "null", "boolean `true`", "integer `5`",
    // "integer `-3`", "floating point `1.5`", "string \"abc\"", "sequence", "map"; an unread
    // value as its tree.
    std::string describe() const;
    // The generic value; for a key repeated in an object the last member wins. An unread value
    // is read first.
    Value to_value() const&;
    // The same, moving the strings and keys out of this tree instead of copying them; the
    // node is left null.
    Value to_value() &&;

 private:
    // Strings, arrays and objects live on the heap, so that a node is small: arrays of many
    // values are built by growing vectors of nodes, and their size is what those moves cost.
    template <class T>
    class Boxed {
     public:
        explicit Boxed(T value) : value_(std::make_unique<T>(std::move(value))) {}
        Boxed(const Boxed& other) : value_(std::make_unique<T>(*other.value_)) {}
        Boxed(Boxed&&) noexcept = default;
        Boxed& operator=(const Boxed& other) {
            value_ = std::make_unique<T>(*other.value_);
            return *this;
        }
        Boxed& operator=(Boxed&&) noexcept = default;
        const T& get() const { return *value_; }
        T& get() { return *value_; }

     private:
        std::unique_ptr<T> value_;
    };
    using Data = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, Boxed<std::string>,
                              Boxed<std::vector<Node>>, Boxed<Members>, Boxed<UnreadText>>;
    // Both forms of to_value: a const tree is copied from, a mutable one moved from.
    template <class Self>
    static Value convert(Self& node);

    template <class T>
    Node(T&& value, Position at) : data_(std::in_place_type<std::remove_cvref_t<T>>, std::forward<T>(value)),
                                   position_(at) {}

    Data data_;
    Position position_;
};

// Syntax errors carry " at line L column C"; the tree nests at most max_depth arrays/objects.
inline constexpr std::size_t max_depth = 128;
ErrorOr<Node> parse(std::string_view text);

// What a reader of a large message leaves unread: the strings, arrays and objects that stand at
// `depth` (the whole text is depth 0, its members' values depth 1) and take at least
// `min_bytes` of the text. They are checked as strictly as the rest and come as unread nodes.
struct ParseOptions {
    std::size_t unread_depth = 0;
    std::size_t unread_min_bytes = 0;
};
// parse() of a shared text, leaving the values that `options` names unread. A text that only
// the slow reader takes is read whole.
ErrorOr<Node> parse(std::shared_ptr<const std::string> text, ParseOptions options);
// The generic value of a text, read as parse() reads it; none when the text is not JSON.
std::optional<Value> parse_value(std::string_view text);
// The ordered value of a text, read as parse() reads it: its objects keep their members in text
// order, and a key repeated in an object is refused ("duplicate field `k`" at the repeat's value).
ErrorOr<OrderedValue> parse_ordered(std::string_view text);

// message + " at line L column C" of the node.
Error error_at(const Node& node, std::string message);
Error error_at(Position position, std::string message);

}  // namespace vantrel::json
