/*
 * Finds arguments by key and words the failures; the typed readers in the header rely on its three
 * outcomes: a node, null for an absent key, or an error.
 */
#include "base/json/call_arguments.h"

namespace vantrel::json {

ErrorOr<const Node*> CallArguments::member(std::string_view key) const {
    if (!object_) return std::unexpected(invalid(key, Error(std::string(messages::raw_body_arguments))));
    if (object_->kind() != Node::Kind::object)
        return std::unexpected(invalid(key, Error(messages::arguments_not_an_object(object_->describe()))));
    const Node* found = nullptr;
    // The scan goes on after a match, since only a full pass can reveal a second one.
    for (const auto& [name, value] : object_->members()) {
        if (name != key) continue;
        if (found) return std::unexpected(invalid(key, error_at(value, messages::duplicate_field(key))));
        found = &value;
    }
    return found;
}

Error CallArguments::missing(std::string_view key) const {
    return Error(messages::missing_argument(command_, key));
}

Error CallArguments::invalid(std::string_view key, const Error& reader_error) const {
    // Only the reader's own message is used; its causes are not carried over.
    return Error(messages::invalid_argument(command_, key, reader_error.message));
}

}  // namespace vantrel::json
