// A session state for the protocol tests: an App on a fresh queue, talking to `url`.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/app.h"
#include "api/protocol/screen_protocol.h"
#include "runtime/channel.h"

namespace tuiostrel::test {

inline std::optional<std::string> no_environment(std::string_view) { return std::nullopt; }

inline App make_app(std::string url = "http://127.0.0.1:1", bool insecure = false) {
    auto [sender, receiver] = vantrel::rt::unbounded_channel<AppMessage>();
    vantrel::net::ClientOptions options = http_client_options(insecure);
    options.environment = no_environment;  // no proxy from the test's environment
    return App{.url = std::move(url),
               .client = std::make_shared<const vantrel::net::HttpClient>(options),
               .sender = std::move(sender),
               .receiver = std::move(receiver)};
}

inline InputField field(std::string id, std::string text, std::string attribute = "20") {
    return InputField{.id = std::move(id), .text = std::move(text), .attribute = std::move(attribute)};
}

// Every message waiting in the app's queue.
inline std::vector<AppMessage> drain(App& app) {
    std::vector<AppMessage> out;
    while (auto message = app.receiver.try_receive()) out.push_back(std::move(*message));
    return out;
}

}  // namespace tuiostrel::test
