#include "tov_server/replies.h"

namespace vantrel::bench {

// The three bodies first, then each header field as a name and a value.
std::vector<std::string> replies_to_args(const Replies& replies) {
    std::vector<std::string> args{replies.ping_body, replies.socket_greeting, replies.socket_reply};
    for (const auto& [name, value] : replies.ping_fields) {
        args.push_back(name);
        args.push_back(value);
    }
    return args;
}

ErrorOr<Replies> replies_from_args(const std::vector<std::string>& args) {
    if (args.size() < 3 || (args.size() - 3) % 2 != 0) return make_error("the replies need three bodies and name-value pairs");
    Replies replies{.ping_body = args[0], .socket_greeting = args[1], .socket_reply = args[2]};
    for (std::size_t i = 3; i < args.size(); i += 2) replies.ping_fields.emplace_back(args[i], args[i + 1]);
    return replies;
}

}  // namespace vantrel::bench
