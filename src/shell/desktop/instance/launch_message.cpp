/*
 * Writes a launch as one line of JSON and reads such a line back, refusing it when a part is
 * absent or has the wrong type.
 */
#include "shell/desktop/instance/launch_message.h"

#include <nlohmann/json.hpp>

#include "base/json/node.h"

namespace vantrel::shell::desktop {

std::string encode_launch(const InstanceLaunch& launch) {
    nlohmann::json message = {{"args", launch.args}, {"cwd", launch.cwd}};
    // JSON escapes line feeds inside strings, and an indent of -1 adds none, so the one appended
    // below is the only one and marks the message's end.
    auto line = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    return line;
}

ErrorOr<InstanceLaunch> decode_launch(std::string_view line) {
    auto parsed = json::parse(line);
    if (!parsed || parsed->kind() != json::Node::Kind::object) return make_error("launch message is not a JSON object");
    const json::Value message = std::move(*parsed).to_value();
    // Further keys are ignored, and an empty list is accepted.
    auto args = message.find("args");
    auto cwd = message.find("cwd");
    if (args == message.end() || !args->is_array()) return make_error("launch message has no argument list");
    if (cwd == message.end() || !cwd->is_string()) return make_error("launch message has no working folder");
    InstanceLaunch launch;
    for (const auto& arg : *args) {
        // A single wrong element refuses the whole launch; skipping it would shift the arguments
        // after it.
        if (!arg.is_string()) return make_error("launch argument is not a text");
        launch.args.push_back(arg.get<std::string>());
    }
    launch.cwd = cwd->get<std::string>();
    return launch;
}

}  // namespace vantrel::shell::desktop
