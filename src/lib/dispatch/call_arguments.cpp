/*
 * Finds a call's arguments by key and words the errors for the take_argument() templates, which do
 * the typed decoding. An absent key is a null pointer here, not an error, so that each template
 * can decide what absence means.
 */
#include "lib/dispatch/call_arguments.h"

namespace vantrel::dispatch {

namespace detail {

ErrorOr<const json::Node*> argument_node(const NativeCall& call, std::string_view key) {
    const auto* object = std::get_if<json::Node>(&call.arguments);
    if (!object)
        return std::unexpected(Error(fmt::format(
            "invalid args `{}` for command `{}`: the call carries a raw byte body, not a JSON object", key,
            call.command)));
    if (object->kind() != json::Node::Kind::object)
        return std::unexpected(Error(fmt::format(
            "invalid args `{}` for command `{}`: the arguments are {}, not a JSON object", key, call.command,
            object->describe())));
    const json::Node* found = nullptr;
    // The loop runs on after a match, so {"a":1,"a":2} gives 2. The pointer refers into the call's
    // arguments and must not outlive them.
    for (const auto& [name, value] : object->members())
        if (name == key) found = &value;
    return found;
}

Error invalid_argument(const NativeCall& call, std::string_view key, const Error& reader_error) {
    return Error(fmt::format("invalid args `{}` for command `{}`: {}", key, call.command, reader_error.message));
}

Error missing_argument(const NativeCall& call, std::string_view key) {
    return Error(fmt::format("command {} missing required key {}", call.command, key));
}

}  // namespace detail

ErrorOr<std::string> take_calling_window(const NativeCall& call) {
    // With several webviews in a window, its label would not tell which page is calling.
    if (!call.sole_page_of_window)
        return std::unexpected(Error(fmt::format(
            "command {} can only be called from a window that holds a single webview", call.command)));
    return call.window_label;
}

}  // namespace vantrel::dispatch
