// One page-to-native call of a command of the program's own, as the shell hands it over.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/json/node.h"

namespace vantrel::dispatch {

// Takes exactly one reply; callable from any thread.
class CallResponder {
public:
    virtual ~CallResponder() = default;
    virtual void resolve(nlohmann::json value) = 0;
    virtual void reject(std::string text) = 0;
};

// A call whose arguments came as raw bytes instead of a JSON object.
struct RawBody {
    std::string bytes;
};

struct NativeCall {
    std::string command;
    std::variant<json::Node, RawBody> arguments;
    std::string window_label;
    // False when the calling window holds other webviews besides the caller.
    bool sole_page_of_window = true;
    std::shared_ptr<CallResponder> responder;

    void resolve(nlohmann::json value) const { responder->resolve(std::move(value)); }
    void reject(std::string text) const { responder->reject(std::move(text)); }
};

}  // namespace vantrel::dispatch
