// The arguments of a command call, read by key through the typed reader, with texts that
// name the command and the key:
//   "command <c> missing required key <k>"                  absent (a required key)
//   "invalid args `<k>` for command `<c>`: <reader's text>"  of another type, given twice,
//                                                            or no object to read it from
//
//   const CallArguments args(command, node);
//   auto id = TRY(args.take<std::string>("applicationId"));
//
// A struct of arguments is read in one go by describing its keys, in the order they are read:
//   template <> struct vantrel::json::Arguments<ShowArgs> {
//       static constexpr auto fields = std::make_tuple(required("applicationId", &ShowArgs::application_id),
//                                                      optional("title", &ShowArgs::title));
//   };
//   auto show = TRY(read_arguments<ShowArgs>(command, std::move(body)));
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/error.h"
#include "base/json/decoder.h"
#include "base/json/node.h"
#include "base/json/record.h"

namespace vantrel::json {

// Arguments that came as raw bytes instead of JSON; no key can be read from them.
struct RawBody {
    std::string bytes;
};

// What a call carries: a JSON value (an object, for arguments by key) or raw bytes.
using CallBody = std::variant<Node, RawBody>;

class CallArguments {
public:
    // Both refer to the arguments; they must outlive the reader.
    CallArguments(std::string_view command, const Node& arguments) : command_(command), object_(&arguments) {}
    CallArguments(std::string_view command, const CallBody& body)
        : command_(command), object_(std::get_if<Node>(&body)) {}
    // A reader of a body that the caller gives up: each value taken is moved out of it
    // instead of copied, so a key is taken at most once.
    static CallArguments taking_from(std::string_view command, CallBody& body) {
        CallArguments arguments(command, std::as_const(body));
        arguments.owns_body_ = true;
        return arguments;
    }

    // A required argument; null is a value of the wrong type, not an absent key.
    template <class T>
    ErrorOr<T> take(std::string_view key) const {
        const Node* node = TRY(member(key));
        if (!node) return std::unexpected(missing(key));
        auto value = decode_member<T>(*node);
        if (!value) return std::unexpected(invalid(key, value.error()));
        return std::move(*value);
    }

    // An optional argument; absent and null both count as absent.
    template <class T>
    ErrorOr<std::optional<T>> take_optional(std::string_view key) const {
        const Node* node = TRY(member(key));
        if (!node || node->is_null()) return std::optional<T>{};
        auto value = decode_member<T>(*node);
        if (!value) return std::unexpected(invalid(key, value.error()));
        return std::optional<T>(std::move(*value));
    }

private:
    // The member of that key, or null when absent; an error when there is no object to read
    // it from or the key is given twice.
    ErrorOr<const Node*> member(std::string_view key) const;
    Error missing(std::string_view key) const;
    Error invalid(std::string_view key, const Error& reader_error) const;

    template <class T>
    ErrorOr<T> decode_member(const Node& node) const {
        // A value the message's reader left unread is read here, unless its node is what the
        // handler takes.
        if constexpr (!std::is_same_v<T, Node>) {
            if (node.kind() == Node::Kind::unread) return Decoder<T>::decode(TRY(node.read()));
        }
        // The body was handed over as mutable (taking_from): the member may be moved from.
        if (owns_body_) return Decoder<T>::decode(std::move(const_cast<Node&>(node)));
        return Decoder<T>::decode(node);
    }

    std::string_view command_;
    const Node* object_;  // null: a raw body
    bool owns_body_ = false;
};

// Specialise with the keys of an argument struct (see above): required and optional fields,
// read in order; the first failure is returned.
template <class T>
struct Arguments {};

// For commands that read no argument: whatever the call carries is accepted.
struct NoArguments {};
template <>
struct Arguments<NoArguments> {
    static constexpr std::tuple<> fields{};
};

template <class T>
concept IsArguments = requires { Arguments<T>::fields; };

// The body is given up: the values read are moved out of it.
template <class T>
    requires IsArguments<T>
ErrorOr<T> read_arguments(std::string_view command, CallBody body) {
    const auto arguments = CallArguments::taking_from(command, body);
    T out{};
    std::optional<Error> error;
    // Reads one field into `out`; true when it failed.
    auto read = [&](const auto& field) {
        using Member = std::remove_cvref_t<decltype(out.*field.member)>;
        auto store = [&](auto value) {
            if (!value) {
                error = std::move(value).error();
                return true;
            }
            out.*field.member = std::move(*value);
            return false;
        };
        if constexpr (detail::is_std_optional<Member>) {
            if (field.kind == FieldKind::optional)
                return store(arguments.take_optional<typename Member::value_type>(field.key));
        }
        return store(arguments.take<Member>(field.key));
    };
    std::apply([&](const auto&... fields) { (void)(read(fields) || ...); }, Arguments<T>::fields);
    if (error) return std::unexpected(std::move(*error));
    return out;
}

}  // namespace vantrel::json
