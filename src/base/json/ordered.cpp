/*
 * Builds ordered values by two routes. One converts a generic value and can only keep the member
 * order that value already has; the other parses text into a node tree and walks it, which keeps
 * the text's order and lets a repeated key be refused. Both recurse once per nesting level, and in
 * the second the first error ends the whole walk.
 */
#include "base/json/messages.h"
#include "base/json/node.h"
#include "base/json/value.h"

namespace vantrel::json {

OrderedValue to_ordered(const Value& value) {
    switch (value.type()) {
        case Value::value_t::object: {
            OrderedValue out = OrderedValue::object();
            // Iterators are used because they give the key as well as the value. A Value sorts its
            // keys, so text `{"b":1,"a":2}` that was read into one comes out here as a, then b.
            for (auto member = value.begin(); member != value.end(); ++member)
                out[member.key()] = to_ordered(member.value());
            return out;
        }
        case Value::value_t::array: {
            OrderedValue out = OrderedValue::array();
            for (const auto& element : value) out.push_back(to_ordered(element));
            return out;
        }
        case Value::value_t::string:
            return value.get_ref<const std::string&>();
        case Value::value_t::boolean:
            return value.get<bool>();
        case Value::value_t::number_integer:
            return value.get<std::int64_t>();
        case Value::value_t::number_unsigned:
            return value.get<std::uint64_t>();
        case Value::value_t::number_float:
            return value.get<double>();
        // JSON text has no binary form, so this kind comes only from a value made some other way.
        case Value::value_t::binary:
            return OrderedValue::binary(value.get_binary());
        case Value::value_t::null:
        // A discarded value becomes null, like a real null.
        case Value::value_t::discarded:
            break;
    }
    return nullptr;
}

namespace {

ErrorOr<OrderedValue> ordered_of(const Node& node) {
    switch (node.kind()) {
        case Node::Kind::null: return nullptr;
        case Node::Kind::boolean: return node.as_bool();
        case Node::Kind::integer: return node.as_int();
        case Node::Kind::unsigned_integer: return node.as_uint();
        case Node::Kind::floating: return node.as_double();
        case Node::Kind::string: return node.as_string();
        case Node::Kind::array: {
            OrderedValue out = OrderedValue::array();
            for (const Node& element : node.elements()) out.push_back(TRY(ordered_of(element)));
            return out;
        }
        case Node::Kind::object: {
            OrderedValue out = OrderedValue::object();
            auto& object = out.get_ref<OrderedValue::object_t&>();
            for (const auto& [key, member] : node.members()) {
                // emplace leaves an existing entry alone and reports it through `fresh`; the null
                // only holds the place until the member is converted.
                auto [slot, fresh] = object.emplace(key, nullptr);
                // Tested before the member is converted, so a repeated key is reported ahead of
                // any error inside its value.
                if (!fresh) return std::unexpected(error_at(member, messages::duplicate_field(key)));
                // The recursion builds a separate value and adds nothing to this object, so `slot`
                // is still valid when assigned.
                slot->second = TRY(ordered_of(member));
            }
            return out;
        }
        case Node::Kind::unread: {
            // The tree's positions count from the start of the whole message, so a duplicate found
            // inside it is still placed correctly.
            const Node tree = TRY(node.read());
            return ordered_of(tree);
        }
    }
    return nullptr;
}

}  // namespace

ErrorOr<OrderedValue> parse_ordered(std::string_view text) {
    const Node node = TRY(parse(text));
    return ordered_of(node);
}

}  // namespace vantrel::json
