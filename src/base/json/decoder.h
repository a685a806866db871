// Typed decoding of a parsed Node: the Decoder hook and the decoders for the
// standard types. Records are in record.h, string enums in variants.h.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json/messages.h"
#include "base/json/node.h"
#include "base/json/value.h"

namespace vantrel::json {

// Specialise for a type of your own:
//   template <> struct Decoder<Uuid> {
//       static constexpr std::string_view expected = "a UUID string";
//       static ErrorOr<Uuid> decode(const Node& node);  // errors positioned with error_at
//   };
// `expected` names what the decoder takes, for its own "invalid type" texts. A decoder may
// also take `Node&&`, to move what it keeps out of a tree that its caller gives up.
template <class T>
struct Decoder;

template <class T>
ErrorOr<T> decode(const Node& node) {
    return Decoder<T>::decode(node);
}

// "invalid type: <what the node is>, expected <expected>" at the node.
inline Error invalid_type(const Node& node, std::string_view expected) {
    return error_at(node, messages::invalid_type(node.describe(), expected));
}
// "invalid value: <what the node is>, expected <expected>" at the node.
inline Error invalid_value(const Node& node, std::string_view expected) {
    return error_at(node, messages::invalid_value(node.describe(), expected));
}

template <>
struct Decoder<std::string> {
    static constexpr std::string_view expected = "a string";
    static ErrorOr<std::string> decode(const Node& node);
};

template <>
struct Decoder<bool> {
    static constexpr std::string_view expected = "a boolean";
    static ErrorOr<bool> decode(const Node& node);
};

template <>
struct Decoder<double> {
    static constexpr std::string_view expected = "f64";
    static ErrorOr<double> decode(const Node& node);
};

// Any value, null included, as it came (objects sorted by key, last repeat wins).
template <>
struct Decoder<Value> {
    static constexpr std::string_view expected = "any valid JSON value";
    static ErrorOr<Value> decode(const Node& node);
    static ErrorOr<Value> decode(Node&& node);
};

// The subtree itself, for decoding later.
template <>
struct Decoder<Node> {
    static constexpr std::string_view expected = "any valid JSON value";
    static ErrorOr<Node> decode(const Node& node) { return node; }
    static ErrorOr<Node> decode(Node&& node) { return std::move(node); }
};

namespace detail {
template <class T>
constexpr std::string_view integer_name() {
    constexpr bool is_signed = std::is_signed_v<T>;
    switch (sizeof(T)) {
        case 1: return is_signed ? "i8" : "u8";
        case 2: return is_signed ? "i16" : "u16";
        case 4: return is_signed ? "i32" : "u32";
        default: return is_signed ? "i64" : "u64";
    }
}
}  // namespace detail

// Integers: only JSON integers that fit ("invalid value: integer `-1`, expected u64").
template <class T>
    requires std::integral<T> && (!std::same_as<T, bool>) && (!std::same_as<T, char>)
struct Decoder<T> {
    static constexpr std::string_view expected = detail::integer_name<T>();
    static ErrorOr<T> decode(const Node& node) {
        if (node.kind() == Node::Kind::unsigned_integer) {
            const std::uint64_t value = node.as_uint();
            if (value > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                return std::unexpected(invalid_value(node, expected));
            return static_cast<T>(value);
        }
        if (node.kind() == Node::Kind::integer) {
            const std::int64_t value = node.as_int();
            if constexpr (std::is_unsigned_v<T>) {
                return std::unexpected(invalid_value(node, expected));
            } else {
                if (value < static_cast<std::int64_t>(std::numeric_limits<T>::min()))
                    return std::unexpected(invalid_value(node, expected));
                return static_cast<T>(value);
            }
        }
        return std::unexpected(invalid_type(node, expected));
    }
};

// Absent from an object or null: empty.
template <class T>
struct Decoder<std::optional<T>> {
    static ErrorOr<std::optional<T>> decode(const Node& node) {
        if (node.is_null()) return std::optional<T>();
        return std::optional<T>(TRY(Decoder<T>::decode(node)));
    }
};

template <class T>
struct Decoder<std::vector<T>> {
    static constexpr std::string_view expected = "a sequence";
    static ErrorOr<std::vector<T>> decode(const Node& node) {
        if (node.kind() != Node::Kind::array) return std::unexpected(invalid_type(node, expected));
        std::vector<T> out;
        out.reserve(node.elements().size());
        for (const Node& element : node.elements()) out.push_back(TRY(Decoder<T>::decode(element)));
        return out;
    }
};

// A JSON object with values of one type; for a repeated key the last one wins.
template <class T>
struct Decoder<std::map<std::string, T>> {
    static constexpr std::string_view expected = "a map";
    static ErrorOr<std::map<std::string, T>> decode(const Node& node) {
        if (node.kind() != Node::Kind::object) return std::unexpected(invalid_type(node, expected));
        std::map<std::string, T> out;
        for (const auto& [key, member] : node.members()) out.insert_or_assign(key, TRY(Decoder<T>::decode(member)));
        return out;
    }
};

}  // namespace vantrel::json
