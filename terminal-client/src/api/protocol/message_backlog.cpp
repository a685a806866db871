/*
 * Spots the messages that mean quitting and hands held messages back one at a time, oldest first.
 */
#include "api/protocol/message_backlog.h"

namespace tuiostrel {

bool asks_to_quit(const AppMessage& message) {
    if (std::holds_alternative<message::Quit>(message)) return true;
    const auto* input = std::get_if<message::Input>(&message);
    // Other modifiers held along with Ctrl do not prevent the match.
    return input != nullptr && input->key.code.kind == AppKeyCodeKind::Char && input->key.code.ch == U'q' &&
           input->key.modifiers.contains(CONTROL);
}

std::optional<AppMessage> MessageBacklog::next() {
    if (held_.empty()) return std::nullopt;
    AppMessage message = std::move(held_.front());
    held_.pop_front();
    return message;
}

}  // namespace tuiostrel
