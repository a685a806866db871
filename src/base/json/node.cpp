/*
 * Gives access to a parsed tree and converts it to a generic value. The accessors look in the
 * variant for their own alternative and fall back to false, zero or a shared empty object, so a
 * caller that must tell a wrong kind from an empty value checks kind() first. Conversion recurses
 * through one template that serves both the copying and the moving form, and an unread node is
 * parsed from its stored text before it is converted.
 */
#include "base/json/node.h"

#include <type_traits>

#include "base/json/plain_parse.h"

namespace vantrel::json {

namespace {
// These outlive every call, so the accessors below can return a reference even when the node is of
// another kind.
const std::string empty_string;
const std::vector<Node> empty_elements;
const Node::Members empty_members;
}  // namespace

bool Node::as_bool() const {
    const bool* value = std::get_if<bool>(&data_);
    return value != nullptr && *value;
}

std::int64_t Node::as_int() const {
    const std::int64_t* value = std::get_if<std::int64_t>(&data_);
    return value != nullptr ? *value : 0;
}

std::uint64_t Node::as_uint() const {
    const std::uint64_t* value = std::get_if<std::uint64_t>(&data_);
    return value != nullptr ? *value : 0;
}

double Node::as_double() const {
    // kind() is the variant's index, so each std::get below matches the alternative held and
    // cannot throw.
    switch (kind()) {
        case Kind::integer: return static_cast<double>(std::get<std::int64_t>(data_));
        case Kind::unsigned_integer: return static_cast<double>(std::get<std::uint64_t>(data_));
        case Kind::floating: return std::get<double>(data_);
        default: return 0;
    }
}

const std::string& Node::as_string() const {
    const auto* value = std::get_if<Boxed<std::string>>(&data_);
    return value != nullptr ? value->get() : empty_string;
}

const std::vector<Node>& Node::elements() const {
    const auto* value = std::get_if<Boxed<std::vector<Node>>>(&data_);
    return value != nullptr ? value->get() : empty_elements;
}

const Node::Members& Node::members() const {
    const auto* value = std::get_if<Boxed<Members>>(&data_);
    return value != nullptr ? value->get() : empty_members;
}

Node::Members Node::take_members() && {
    auto* value = std::get_if<Boxed<Members>>(&data_);
    // The node stays an object afterwards, with its member list emptied.
    return value != nullptr ? std::move(value->get()) : Members{};
}

const UnreadText* Node::unread_text() const {
    const auto* value = std::get_if<Boxed<UnreadText>>(&data_);
    return value != nullptr ? &value->get() : nullptr;
}

ErrorOr<Node> Node::read() const {
    const UnreadText* unread = unread_text();
    // This is a deep copy, since copying a box copies what it holds.
    if (!unread) return *this;
    // The text passed the reader when the message was read, so the quick way takes it.
    auto tree = detail::parse_plain(*unread->document, unread->begin, unread->end);
    // The error stands at this node's own position, just after the value, and not at the byte
    // where parsing stopped.
    if (!tree) return std::unexpected(error_at(position_, std::string(messages::expected_value)));
    return std::move(*tree);
}

template <class Self>
Value Node::convert(Self& node) {
    // Moving from a mutable tree, copying from a const one.
    constexpr bool moving = !std::is_const_v<Self>;
    // decltype(auto) keeps the result a reference; with plain auto the const form would make an
    // extra copy of each string and key.
    auto pass = [](auto& part) -> decltype(auto) {
        if constexpr (moving) {
            return std::move(part);
        } else {
            return part;  // a const reference
        }
    };
    switch (node.kind()) {
        case Kind::null: return nullptr;
        case Kind::boolean: return std::get<bool>(node.data_);
        case Kind::integer: return std::get<std::int64_t>(node.data_);
        case Kind::unsigned_integer: return std::get<std::uint64_t>(node.data_);
        case Kind::floating: return std::get<double>(node.data_);
        case Kind::string: return Value(pass(std::get<Boxed<std::string>>(node.data_).get()));
        case Kind::array: {
            auto& elements = std::get<Boxed<std::vector<Node>>>(node.data_).get();
            Value out = Value::array();
            auto& array = out.template get_ref<Value::array_t&>();
            array.reserve(elements.size());
            for (auto& element : elements) array.push_back(convert(element));
            return out;
        }
        case Kind::object: {
            auto& members = std::get<Boxed<Members>>(node.data_).get();
            Value out = Value::object();
            auto& object = out.template get_ref<Value::object_t&>();
            // Members come in text order; a repeated key takes the later value.
            for (auto& [key, member] : members) object.insert_or_assign(pass(key), convert(member));
            return out;
        }
        case Kind::unread: {
            // The tree read here is a temporary of this call, so it is moved from even when the
            // node itself is const. A failed read yields null, not an error.
            auto tree = node.read();
            return tree ? std::move(*tree).to_value() : Value();
        }
    }
    return nullptr;
}

Value Node::to_value() const& { return convert(*this); }

Value Node::to_value() && {
    // Conversion must come before the reset, which destroys the data. The reset node keeps its
    // position, so an error can still be placed at it.
    Value out = convert(*this);
    *this = Node(std::monostate{}, position_);
    return out;
}

Error error_at(const Node& node, std::string message) { return error_at(node.position(), std::move(message)); }

Error error_at(Position position, std::string message) {
    return Error(messages::with_position(message, position));
}

}  // namespace vantrel::json
