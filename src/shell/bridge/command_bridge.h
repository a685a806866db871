// The command bridge: page calls arrive here as script messages, pass the key, webview and
// page checks, and go to the shell's own commands (after the capability check), to a
// plugin's, or to the program's invoke handler. Replies go back on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "shell/app_handle.h"
#include "shell/dispatch/command_access.h"
#include "shell/invocation.h"
#include "shell/main_thread.h"
#include "shell/plugin.h"
#include "shell/windows/windows.h"

namespace vantrel::shell::detail {

// The reply that a page waits for on one call.
struct PendingReply;

// Runs a shell command ("<area>|<name>") that the capability check admitted; main thread.
using ShellCommandRunner = std::function<void(Invocation& call, const Admission& admission)>;

struct BridgeSetup {
    std::string key;  // the page-call key every call must carry
    std::shared_ptr<const CommandAccess> access;
    std::vector<std::shared_ptr<Plugin>> plugins;
    InvokeHandler invoke_handler;
};

class CommandBridge {
public:
    // `app` gives the handle that calls carry; `shell_commands` runs the shell's own commands.
    CommandBridge(BridgeSetup setup, std::shared_ptr<MainThread> main, Windows& windows,
                  std::function<AppHandle()> app, ShellCommandRunner shell_commands)
        : setup_(std::move(setup)), main_(std::move(main)), windows_(windows), app_(std::move(app)),
          shell_commands_(std::move(shell_commands)) {}
    CommandBridge(const CommandBridge&) = delete;
    CommandBridge& operator=(const CommandBridge&) = delete;

    // Main thread: a page's message on the bridge of the webview `webview_label`.
    void on_script_message(const std::string& webview_label, JSCValue* value, WebKitScriptMessageReply* reply);
    // Main thread: a link click that the page `webview_label` hands to the URL opener, checked
    // as a call of "opener|open_url" by the page's window and its own URL.
    void on_link_message(const std::string& webview_label, JSCValue* value, WebKitScriptMessageReply* reply);
    // Main thread: a call that passed the page checks.
    void route(Invocation call);

private:
    std::shared_ptr<PendingReply> pending_reply(JSCValue* value, WebKitScriptMessageReply* reply) const;
    Responder replying(std::string command, std::shared_ptr<PendingReply> pending) const;

    BridgeSetup setup_;
    std::shared_ptr<MainThread> main_;
    Windows& windows_;
    std::function<AppHandle()> app_;
    ShellCommandRunner shell_commands_;
};

}  // namespace vantrel::shell::detail
