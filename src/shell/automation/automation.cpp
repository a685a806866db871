// WebDriver automation (behind --automation): the web context accepts an automation session,
// and the session's browsing context is the existing "main" webview's window.
#include "base/log/log.h"
#include "shell/shell_core.h"

namespace vantrel::shell::detail {
namespace {

constexpr log::Category category("vantrel::shell::automation");

WebKitWebView* on_create_web_view(WebKitAutomationSession*, Core* core) {
    WebviewEntry* webview = core->find_webview(std::string("main"));
    if (!webview && !core->webviews.empty()) webview = &core->webviews.begin()->second;
    if (!webview) {
        log::warn(category, "automation asked for a browsing context, but there is no webview");
        return nullptr;
    }
    return webview->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, Core* core) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, core->config.product_name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(core->config.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), core);
    log::info(category, "automation session started", {{"id", webkit_automation_session_get_id(session)}});
}

}  // namespace

void Core::enable_automation() {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
}

}  // namespace vantrel::shell::detail
