#include "shell/script_json.h"

namespace vantrel::shell {

std::string script_json(const nlohmann::json& value) {
    std::string text = value.dump(-1, ' ', /*ensure_ascii=*/true, nlohmann::json::error_handler_t::replace);
    // "</script>" cannot end anything in an evaluated script, but a "<!--" or "</" never helps:
    // escape "<" too, so the text is also safe inside an HTML script element.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '<') {
            out += "\\u003c";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string event_dispatch_script(const std::string& event, const nlohmann::json& payload) {
    nlohmann::json message = nlohmann::json::object();
    message["event"] = event;
    message["payload"] = payload;
    return "window.__VANTREL__ && window.__VANTREL__.__dispatch(" + script_json(message) + ");";
}

}  // namespace vantrel::shell
