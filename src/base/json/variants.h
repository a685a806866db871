// Enums written as strings. Describe one by specialising Variants:
//
//   template <> struct vantrel::json::Variants<Mode> {
//       static constexpr std::array<std::pair<std::string_view, Mode>, 2> values{{
//           {"attach", Mode::attach}, {"detach", Mode::detach}}};
//   };
//
// A JSON string names the variant ("unknown variant `x`, expected `attach` or
// `detach`"); a single-key object {"attach": null} is accepted too, as our peers
// accept it; anything else is "invalid type: ..., expected string or map".
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "base/json/decoder.h"

namespace vantrel::json {

template <class E>
struct Variants {};

template <class E>
concept IsVariants = std::is_enum_v<E> && requires { Variants<E>::values; };

// The text of an enum value, for writing it.
template <class E>
    requires IsVariants<E>
constexpr std::string_view variant_name(E value) {
    for (const auto& [name, variant] : Variants<E>::values)
        if (variant == value) return name;
    return {};
}

template <class E>
    requires IsVariants<E>
struct Decoder<E> {
    static constexpr std::string_view expected = "string or map";

    static ErrorOr<E> decode(const Node& node) {
        if (node.kind() == Node::Kind::string) return named(node.as_string(), node);
        if (node.kind() != Node::Kind::object) return std::unexpected(invalid_type(node, expected));
        if (node.members().size() != 1)
            return std::unexpected(invalid_value(node, "map with a single key"));
        const auto& [key, value] = node.members().front();
        const E variant = TRY(named(key, node));
        if (!value.is_null()) return std::unexpected(invalid_type(value, "unit"));
        return variant;
    }

 private:
    static ErrorOr<E> named(std::string_view text, const Node& at) {
        for (const auto& [name, variant] : Variants<E>::values)
            if (name == text) return variant;
        return std::unexpected(error_at(at, messages::unknown_variant(text, names())));
    }

    static constexpr auto names() {
        std::array<std::string_view, std::tuple_size_v<decltype(Variants<E>::values)>> out{};
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = Variants<E>::values[i].first;
        return out;
    }
};

}  // namespace vantrel::json
