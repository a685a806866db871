#include "base/json/node.h"

namespace vantrel::json {

namespace {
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
    return value != nullptr ? std::move(value->get()) : Members{};
}

Value Node::to_value() const {
    switch (kind()) {
        case Kind::null: return nullptr;
        case Kind::boolean: return as_bool();
        case Kind::integer: return as_int();
        case Kind::unsigned_integer: return as_uint();
        case Kind::floating: return as_double();
        case Kind::string: return as_string();
        case Kind::array: {
            Value out = Value::array();
            for (const Node& element : elements()) out.push_back(element.to_value());
            return out;
        }
        case Kind::object: {
            Value out = Value::object();
            for (const auto& [key, member] : members()) out[key] = member.to_value();
            return out;
        }
    }
    return nullptr;
}

Error error_at(const Node& node, std::string message) { return error_at(node.position(), std::move(message)); }

Error error_at(Position position, std::string message) {
    return Error(messages::with_position(message, position));
}

}  // namespace vantrel::json
