// The answer to one page call: resolve with a JSON value or reject with a text, exactly once,
// from any thread. Objects reach the page with their members in the value's order (a
// nlohmann::json converts, sorted). Copies share the answer; when the last copy goes
// unanswered, the call is rejected with texts::command_not_answered.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace vantrel::shell {

class Responder {
public:
    using Deliver = std::function<void(ErrorOr<nlohmann::ordered_json>)>;

    Responder() = default;
    Responder(std::string command, Deliver deliver);

    // True when this call gave the answer; false when the call was answered before.
    bool resolve(nlohmann::ordered_json value) const;
    bool reject(std::string text) const;
    bool answer(ErrorOr<nlohmann::ordered_json> reply) const;
    [[nodiscard]] bool answered() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vantrel::shell
