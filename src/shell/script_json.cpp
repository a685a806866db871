#include "shell/script_json.h"

namespace vantrel::shell {

namespace {

// Appends the value's text. "</script>" cannot end anything in an evaluated script, but a
// "<!--" or "</" never helps: "<" is escaped too, so the text is also safe inside an HTML
// script element. Objects are written in the value's own order: sorted for nlohmann::json,
// as built for nlohmann::ordered_json.
template <class Json>
void append_script_json(std::string& out, const Json& value) {
    const std::string text = value.dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
    out.reserve(out.size() + text.size());
    for (const char c : text) {
        if (c == '<') {
            out += "\\u003c";
        } else {
            out.push_back(c);
        }
    }
}

}  // namespace

std::string script_json(const nlohmann::json& value) {
    std::string out;
    append_script_json(out, value);
    return out;
}

std::string reply_json(const ErrorOr<nlohmann::ordered_json>& answer) {
    std::string out = answer ? "{\"ok\":" : "{\"err\":";
    if (answer) {
        append_script_json(out, *answer);
    } else {
        append_script_json(out, nlohmann::json(answer.error().message));
    }
    out.push_back('}');
    return out;
}

std::string event_dispatch_script(const std::string& event, const nlohmann::json& payload) {
    std::string out = "window.__VANTREL__ && window.__VANTREL__.__dispatch({\"event\":";
    append_script_json(out, nlohmann::json(event));
    out += ",\"payload\":";
    append_script_json(out, payload);
    out += "});";
    return out;
}

}  // namespace vantrel::shell
