// Taking a command's arguments out of a call: by key, typed by the strict JSON reader,
// with the texts that name the command and the key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/error.h"
#include "base/json/reader.h"
#include "lib/dispatch/native_call.h"

namespace vantrel::dispatch {

namespace detail {
// The member of that key (the last, if repeated), or null when absent; an error for a raw body.
ErrorOr<const json::Node*> argument_node(const NativeCall& call, std::string_view key);
Error invalid_argument(const NativeCall& call, std::string_view key, const Error& reader_error);
Error missing_argument(const NativeCall& call, std::string_view key);
}  // namespace detail

// A required argument: "command <c> missing required key <k>" when absent,
// "invalid args `<k>` for command `<c>`: <reader's text>" when of another type.
template <class T>
ErrorOr<T> take_argument(const NativeCall& call, std::string_view key) {
    const json::Node* node = TRY(detail::argument_node(call, key));
    if (!node) return std::unexpected(detail::missing_argument(call, key));
    auto value = json::decode<T>(*node);
    if (!value) return std::unexpected(detail::invalid_argument(call, key, value.error()));
    return std::move(*value);
}

// An optional argument; absent and null both count as absent.
template <class T>
ErrorOr<std::optional<T>> take_optional_argument(const NativeCall& call, std::string_view key) {
    const json::Node* node = TRY(detail::argument_node(call, key));
    if (!node || node->is_null()) return std::optional<T>{};
    auto value = json::decode<T>(*node);
    if (!value) return std::unexpected(detail::invalid_argument(call, key, value.error()));
    return std::optional<T>(std::move(*value));
}

// The calling window's label, for commands that take the window: refused when the caller
// is not the only webview of its window.
ErrorOr<std::string> take_calling_window(const NativeCall& call);

}  // namespace vantrel::dispatch
