/*
 * Copies of a Responder share one State, whose atomic flag decides which answer is delivered; the
 * State's destructor uses the same flag to reject a call left open.
 */
#include "shell/responder.h"

#include <atomic>

#include "shell/shell_texts.h"

namespace vantrel::shell {

struct Responder::State {
    std::string command;
    Deliver deliver;
    std::atomic<bool> answered{false};

    ~State() {
        if (!answered.exchange(true) && deliver) deliver(make_error(texts::command_not_answered(command)));
    }
};

Responder::Responder(std::string command, Deliver deliver) : state_(std::make_shared<State>()) {
    state_->command = std::move(command);
    state_->deliver = std::move(deliver);
}

bool Responder::answer(ErrorOr<nlohmann::ordered_json> reply) const {
    // When two threads answer at once, just one exchange returns false and goes on to deliver; the
    // other reply is dropped. A default-made Responder has no state and counts as answered.
    if (!state_ || state_->answered.exchange(true)) return false;
    if (state_->deliver) state_->deliver(std::move(reply));
    return true;
}

bool Responder::resolve(nlohmann::ordered_json value) const { return answer(std::move(value)); }

bool Responder::reject(std::string text) const { return answer(make_error(std::move(text))); }

bool Responder::answered() const { return !state_ || state_->answered.load(); }

}  // namespace vantrel::shell
