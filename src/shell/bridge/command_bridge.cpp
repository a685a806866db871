#include "shell/bridge/command_bridge.h"

#include "base/log/log.h"
#include "shell/schemes/app_url.h"
#include "shell/dispatch/dispatcher.h"
#include "shell/bridge/bridge_message.h"
#include "shell/script_json.h"
#include "shell/shell_texts.h"

namespace vantrel::shell::detail {

// The pending reply of one page call, with the context its value is made in. Main thread only.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;

    PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }

    void send(const ErrorOr<nlohmann::ordered_json>& answer) {
        const std::string text = reply_json(answer);
        JSCValue* value = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
    }
};

namespace {

constexpr log::Category category("vantrel::shell::bridge");

// The message's text; empty when it is not a text.
std::string message_text(JSCValue* value) {
    char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

}  // namespace

std::shared_ptr<PendingReply> CommandBridge::pending_reply(JSCValue* value, WebKitScriptMessageReply* reply) const {
    std::weak_ptr<MainThread> weak = main_;
    // WebKit's objects are released on the main thread only; after the loop they are left
    // to the end of the process.
    auto release = [weak](PendingReply* unused) {
        if (auto main = weak.lock()) main->dispose([unused] { delete unused; });
    };
    return std::shared_ptr<PendingReply>(new PendingReply(reply, jsc_value_get_context(value)), release);
}

std::shared_ptr<Responder> CommandBridge::replying(std::string command, std::shared_ptr<PendingReply> pending) const {
    std::weak_ptr<MainThread> weak = main_;
    // The reply may come from any thread; it is sent from the main loop.
    auto deliver = [weak, pending](ErrorOr<nlohmann::ordered_json> answer) mutable {
        auto main = weak.lock();
        if (!main) return;
        auto send = [pending, answer = std::move(answer)] { pending->send(answer); };
        main->invoke(std::move(send));
    };
    return std::make_shared<Responder>(std::move(command), std::move(deliver));
}

void CommandBridge::on_script_message(const std::string& webview_label, JSCValue* value,
                                      WebKitScriptMessageReply* reply) {
    auto pending = pending_reply(value, reply);
    // The page interface sends each call as one JSON text, read here once; anything else is
    // malformed.
    auto message = read_bridge_message(message_text(value));
    if (!message) {
        pending->send(make_error(message.error()));
        return;
    }

    BridgeCaller caller;
    std::string window_label;
    if (const WebviewEntry* webview = windows_.find_webview(webview_label)) {
        caller.webview_label = webview->label;
        window_label = webview->window_label;
        const char* uri = webkit_web_view_get_uri(webview->view);
        caller.current_url = uri ? uri : "";
    }
    if (auto checked = check_bridge_caller(*message, setup_.key, caller); !checked) {
        log::warn(category, "page call refused",
                  {{"webview", webview_label}, {"url", caller.current_url}, {"reason", checked.error().message}});
        pending->send(make_error(checked.error()));
        return;
    }

    route(page_call(std::move(message->command), std::move(message->args), webview_label, std::move(window_label),
                    std::move(caller.current_url), std::move(pending)));
}

void CommandBridge::on_link_message(const std::string& webview_label, JSCValue* value,
                                    WebKitScriptMessageReply* reply) {
    auto pending = pending_reply(value, reply);
    const WebviewEntry* webview = windows_.find_webview(webview_label);
    auto args = read_link_message(message_text(value));
    if (!webview || !args) {
        pending->send(make_error(std::string(texts::page_call_malformed)));
        return;
    }
    const char* uri = webkit_web_view_get_uri(webview->view);
    route(page_call(std::string(link_open_command), std::move(*args), webview_label, webview->window_label,
                    uri ? uri : "", std::move(pending)));
}

dispatch::CommandCall CommandBridge::page_call(std::string command, json::CallBody arguments,
                                               const std::string& webview_label, std::string window_label,
                                               std::string url, std::shared_ptr<PendingReply> pending) const {
    const bool sole_webview = webview_label == window_label;
    auto responder = replying(command, std::move(pending));
    return dispatch::CommandCall(std::move(command), std::move(arguments),
                                 dispatch::CallingPage{.webview_label = webview_label,
                                                       .window_label = std::move(window_label),
                                                       .sole_webview_of_window = sole_webview,
                                                       .url = std::move(url)},
                                 std::move(responder), setup_.environment);
}

void CommandBridge::route(dispatch::CommandCall call) {
    if (call.command().find('|') != std::string::npos) {
        // The shell's own commands: from the program's own pages on the bridge, from any page
        // for a link click, as the command access admits them.
        const CommandCaller caller{call.window(), call.webview(), call.url(), is_app_url(call.url())};
        std::optional<Admission> admission = setup_.access ? setup_.access->admit(call.command(), caller) : std::nullopt;
        if (!admission) return call.responder()->reject(texts::not_allowed_by_acl(call.command()));
        if (!setup_.commands->find(call.command()))
            return call.responder()->reject(texts::command_not_found(call.command()));
        call.admit(std::move(admission->scopes));
    }
    dispatch_page_call(*setup_.commands, std::move(call));
}

void dispatch_page_call(const dispatch::CommandTable& table, dispatch::CommandCall call) {
    // The dispatcher leaves a call it has no row for unanswered: it is not found.
    const auto responder = call.responder();
    std::string command = call.command();
    if (!dispatch::dispatch_command(table, std::move(call))) responder->reject(texts::command_not_found(command));
}

}  // namespace vantrel::shell::detail
