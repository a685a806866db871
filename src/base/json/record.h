// Records: structs read from a JSON object by key, or from a JSON array holding
// their fields in declaration order. Describe one by specialising Record (in
// namespace vantrel::json, or from the global namespace with a qualified name):
//
//   template <> struct vantrel::json::Record<IfsPost> {
//       static constexpr std::string_view name = "IfsPost";
//       static constexpr bool array_form = true;  // optional; false: objects only
//       static constexpr auto fields = std::make_tuple(
//           required("kind", &IfsPost::kind),
//           defaulted("path", &IfsPost::path, ""),
//           optional("node", &IfsPost::node));    // a std::optional member
//   };
//
// Object form: unknown keys are skipped; a known key twice is "duplicate field";
// once the object is read, the first absent required field is "missing field",
// absent optional fields are empty and absent defaulted ones take their default
// (null is not absent: it goes to the field's decoder). Array form: one element per
// field; a missing trailing element takes the field's default if it has one,
// otherwise "invalid length N, expected struct S with K elements"; extra
// elements are "invalid length N, expected fewer elements in array".
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/json/decoder.h"

namespace vantrel::json {

template <class T>
struct Record {};

enum class FieldKind { required, optional, defaulted };

namespace detail {
struct ValueInitialised {};
template <class T>
inline constexpr bool is_std_optional = false;
template <class T>
inline constexpr bool is_std_optional<std::optional<T>> = true;
}  // namespace detail

template <class C, class M, class D = detail::ValueInitialised>
struct Field {
    std::string_view key;
    M C::*member;
    FieldKind kind;
    D fallback{};  // for defaulted fields: a value, or a callable making one
};

template <class C, class M>
constexpr Field<C, M> required(std::string_view key, M C::*member) {
    return {key, member, FieldKind::required};
}

template <class C, class M>
constexpr Field<C, M> optional(std::string_view key, M C::*member) {
    static_assert(detail::is_std_optional<M>, "an optional field is a std::optional member");
    return {key, member, FieldKind::optional};
}

template <class C, class M, class D>
constexpr Field<C, M, D> defaulted(std::string_view key, M C::*member, D fallback) {
    return {key, member, FieldKind::defaulted, fallback};
}

// Defaults to a value-initialised member (empty string, empty vector, 0, ...).
template <class C, class M>
constexpr Field<C, M> defaulted(std::string_view key, M C::*member) {
    return {key, member, FieldKind::defaulted};
}

template <class T>
concept IsRecord = requires {
    { Record<T>::name } -> std::convertible_to<std::string_view>;
    Record<T>::fields;
};

namespace detail {

template <class T>
constexpr bool record_array_form() {
    if constexpr (requires { Record<T>::array_form; }) {
        return Record<T>::array_form;
    } else {
        return true;
    }
}

template <class T>
inline constexpr std::size_t field_count = std::tuple_size_v<std::remove_cvref_t<decltype(Record<T>::fields)>>;

// Calls visit(index, field) for each field in order until it returns true.
template <class T, class Visit>
bool visit_fields(Visit&& visit) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (visit(std::integral_constant<std::size_t, I>{}, std::get<I>(Record<T>::fields)) || ...);
    }(std::make_index_sequence<field_count<T>>{});
}

template <class C, class M, class D>
M absent_value(const Field<C, M, D>& field) {
    if constexpr (std::is_same_v<D, ValueInitialised>) {
        return M{};
    } else if constexpr (std::is_invocable_v<const D&>) {
        return M(field.fallback());
    } else {
        return M(field.fallback);
    }
}

template <class C, class M, class D>
std::optional<Error> read_member(C& out, const Field<C, M, D>& field, const Node& value) {
    auto decoded = Decoder<M>::decode(value);
    if (!decoded) return std::move(decoded).error();
    out.*field.member = std::move(*decoded);
    return std::nullopt;
}

template <class T>
ErrorOr<T> decode_record_object(const Node& node) {
    T out{};
    std::array<bool, field_count<T>> seen{};
    std::optional<Error> error;
    for (const auto& [key, value] : node.members()) {
        visit_fields<T>([&](auto index, const auto& field) {
            if (field.key != key) return false;
            if (seen[index]) {
                error = error_at(value, messages::duplicate_field(key));
            } else {
                seen[index] = true;
                error = read_member(out, field, value);
            }
            return true;
        });
        if (error) return std::unexpected(std::move(*error));
    }
    visit_fields<T>([&](auto index, const auto& field) {
        if (seen[index]) return false;
        if (field.kind == FieldKind::required) {
            error = error_at(node, messages::missing_field(field.key));
            return true;
        }
        out.*field.member = absent_value(field);
        return false;
    });
    if (error) return std::unexpected(std::move(*error));
    return out;
}

template <class T>
ErrorOr<T> decode_record_array(const Node& node) {
    constexpr std::size_t count = field_count<T>;
    const auto& elements = node.elements();
    T out{};
    std::optional<Error> error;
    visit_fields<T>([&](auto index, const auto& field) {
        if (index < elements.size()) {
            error = read_member(out, field, elements[index]);
            return error.has_value();
        }
        if (field.kind == FieldKind::defaulted) {
            out.*field.member = absent_value(field);
            return false;
        }
        error = error_at(node, messages::invalid_length(index, messages::struct_with_elements(Record<T>::name, count)));
        return true;
    });
    if (error) return std::unexpected(std::move(*error));
    if (elements.size() > count)
        return std::unexpected(error_at(node, messages::invalid_length(elements.size(), messages::fewer_elements)));
    return out;
}

}  // namespace detail

template <class T>
    requires IsRecord<T>
struct Decoder<T> {
    static ErrorOr<T> decode(const Node& node) {
        if (node.kind() == Node::Kind::object) return detail::decode_record_object<T>(node);
        if (node.kind() == Node::Kind::array && detail::record_array_form<T>())
            return detail::decode_record_array<T>(node);
        return std::unexpected(invalid_type(node, "struct " + std::string(Record<T>::name)));
    }
};

}  // namespace vantrel::json
