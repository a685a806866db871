// Messages that arrived while the application loop had a request open. The loop holds them here
// and, once the request is over, takes the held messages first, in their order, before reading
// its queue again.
#pragma once

#include <deque>
#include <optional>
#include <utility>
#include <variant>

#include "api/keys/app_message.h"

namespace tuiostrel {

// Quit, or the key Ctrl+q (lower case), which the loop turns into Quit.
[[nodiscard]] inline bool asks_to_quit(const AppMessage& message) {
    if (std::holds_alternative<message::Quit>(message)) return true;
    const auto* input = std::get_if<message::Input>(&message);
    return input != nullptr && input->key.code.kind == AppKeyCodeKind::Char && input->key.code.ch == U'q' &&
           input->key.modifiers.contains(CONTROL);
}

class MessageBacklog {
public:
    void hold(AppMessage message) { held_.push_back(std::move(message)); }
    // The oldest held message, if any.
    std::optional<AppMessage> next() {
        if (held_.empty()) return std::nullopt;
        AppMessage message = std::move(held_.front());
        held_.pop_front();
        return message;
    }
    [[nodiscard]] bool empty() const { return held_.empty(); }

private:
    std::deque<AppMessage> held_;
};

}  // namespace tuiostrel
