// The answer to one page call: resolve with a JSON value or reject with a text, exactly once,
// from any thread. Objects reach the page with their members in the value's order (a
// nlohmann::json converts, sorted). It is the call's one responder, shared by whoever may
// answer; when the last owner lets it go unanswered, the call is rejected with
// texts::command_not_answered.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "shell/dispatch/command_call.h"

namespace vantrel::shell {

class Responder final : public dispatch::CallResponder {
public:
    using Deliver = std::function<void(ErrorOr<nlohmann::ordered_json>)>;

    Responder(std::string command, Deliver deliver) : command_(std::move(command)), deliver_(std::move(deliver)) {}
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    ~Responder() override;

    void resolve(nlohmann::ordered_json value) override { (void)answer(std::move(value)); }
    void reject(std::string text) override { (void)answer(make_error(std::move(text))); }
    // True when this call gave the answer; false when the call was answered before.
    bool answer(ErrorOr<nlohmann::ordered_json> reply);
    [[nodiscard]] bool answered() const { return answered_.load(); }

private:
    std::string command_;
    Deliver deliver_;
    std::atomic<bool> answered_{false};
};

}  // namespace vantrel::shell
