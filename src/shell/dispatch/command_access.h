// Which shell and facility commands a page may call. The shell asks before it runs one of
// its own commands; the program's own commands are not checked here.
//
// Commands are named "<area>|<name>", the way pages name them: "event|listen",
// "window|close", "window|start_dragging", "opener|open_url", "app|version", ...
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantrel::shell {

// The page that calls, as the shell sees it.
struct CommandCaller {
    std::string window_label;
    std::string webview_label;
    std::string url;     // the page's current URL
    bool local = false;  // served by the program itself (its app scheme or a private scheme)
};

// One command scope: the command receives the scopes of every entry that admitted it.
struct CommandScope {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

struct Admission {
    std::vector<CommandScope> scopes;
};

class CommandAccess {
public:
    virtual ~CommandAccess() = default;
    // Empty when the call is refused; the shell then answers
    // "Command <command> not allowed by ACL".
    [[nodiscard]] virtual std::optional<Admission> admit(std::string_view command,
                                                         const CommandCaller& caller) const = 0;
};

}  // namespace vantrel::shell
