// What a page sends over the command bridge, and the checks every call passes before it runs:
// the page-call key, a webview the shell created, and a page that the app scheme serves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/node.h"

namespace vantrel::shell {

// {"key": text, "command": text, "args": object}; "args" absent or null reads as {}.
struct BridgeMessage {
    std::string key;
    std::string command;
    // Always an object. Read from the page's own text, so the positions that the argument
    // reader's texts give point into what the page sent.
    json::Node args;
};

// What the shell knows about the caller when a message arrives.
struct BridgeCaller {
    std::optional<std::string> webview_label;  // empty: not a webview of ours
    std::string current_url;                   // the webview's current URI
};

// Reads the message text once, with the strict reader; the values of the arguments that take
// 64 KiB or more of it are checked but left unread (json::Node::Kind::unread) for their
// handler. Refused with texts::page_call_malformed when it is not an object with a text key and
// command, or names one of them twice; arguments that are not an object fail with
// texts::args_not_an_object (the call is ours, so it gets the reason).
ErrorOr<BridgeMessage> read_bridge_message(std::string_view text);

// A link click hands the URL opener one command, whatever page sends it.
inline constexpr std::string_view link_open_command = "opener|open_url";

// A link click's message, {"url": text}: its arguments for link_open_command. Refused with
// texts::page_call_malformed when it is not an object.
ErrorOr<json::Node> read_link_message(std::string_view text);

// The order of the checks is the order of the refusals: key, then webview, then page.
ErrorOr<void> check_bridge_caller(const BridgeMessage& message, std::string_view expected_key,
                                  const BridgeCaller& caller);

}  // namespace vantrel::shell
