// The command bridge: page calls arrive here as script messages, pass the key, webview and
// page checks, and go to their row of the program's one command table; the shell's own
// commands ("<area>|<name>") pass the capability check first. Replies go back on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "shell/dispatch/command_access.h"
#include "shell/dispatch/command_call.h"
#include "shell/dispatch/command_table.h"
#include "shell/main_thread.h"
#include "shell/bridge/responder.h"
#include "shell/windows/windows.h"

namespace vantrel::shell::detail {

// The reply that a page waits for on one call.
struct PendingReply;

struct BridgeSetup {
    std::string key;  // the page-call key every call must carry
    std::shared_ptr<const CommandAccess> access;
    std::shared_ptr<const dispatch::CommandTable> commands;
    dispatch::CommandEnvironment environment;
};

// Hands a call to its row, or refuses it as not found when the table has none. Every call is
// answered, or kept by its handler.
void dispatch_page_call(const dispatch::CommandTable& table, dispatch::CommandCall call);

class CommandBridge {
public:
    CommandBridge(BridgeSetup setup, std::shared_ptr<MainThread> main, Windows& windows)
        : setup_(std::move(setup)), main_(std::move(main)), windows_(windows) {}
    CommandBridge(const CommandBridge&) = delete;
    CommandBridge& operator=(const CommandBridge&) = delete;

    // Main thread: a page's message on the bridge of the webview `webview_label`.
    void on_script_message(const std::string& webview_label, JSCValue* value, WebKitScriptMessageReply* reply);
    // Main thread: a link click that the page `webview_label` hands to the URL opener, checked
    // as a call of "opener|open_url" by the page's window and its own URL.
    void on_link_message(const std::string& webview_label, JSCValue* value, WebKitScriptMessageReply* reply);
    // Main thread: a call that passed the page checks.
    void route(dispatch::CommandCall call);

private:
    std::shared_ptr<PendingReply> pending_reply(JSCValue* value, WebKitScriptMessageReply* reply) const;
    std::shared_ptr<Responder> replying(std::string command, std::shared_ptr<PendingReply> pending) const;
    // The call of `command` from the page in `webview_label`, answered through `pending`.
    dispatch::CommandCall page_call(std::string command, json::CallBody arguments, const std::string& webview_label,
                                    std::string window_label, std::string url,
                                    std::shared_ptr<PendingReply> pending) const;

    BridgeSetup setup_;
    std::shared_ptr<MainThread> main_;
    Windows& windows_;
};

}  // namespace vantrel::shell::detail
