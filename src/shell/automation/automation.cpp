/*
 * Lets WebKit start automation sessions and answers their requests with a webview that already
 * exists instead of creating one. Once enable has run, everything is driven by signals: a started
 * session is described first, then connected so that its later request for a view reaches
 * browsing_context.
 */
#include "shell/automation/automation.h"

#include <cstdio>

#include "base/log/log.h"

namespace vantrel::shell::detail {
namespace {

constexpr log::Category category("vantrel::shell::automation");

WebKitWebView* on_create_web_view(WebKitAutomationSession*, Automation* automation) {
    return automation->browsing_context();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, Automation* automation) {
    // Has to happen inside this handler, since WebKit ignores application information set after
    // the session is fully created.
    automation->describe_application(session);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), automation);
    log::info(category, "automation session started", {{"id", webkit_automation_session_get_id(session)}});
}

}  // namespace

void Automation::enable(WebKitWebContext* context) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    // The signal keeps a plain pointer to this object, which must therefore outlive the context's
    // use of it.
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
}

WebKitWebView* Automation::browsing_context() {
    WebviewEntry* webview = windows_.find_webview(config_.automation_webview);
    if (!webview) webview = windows_.first_webview();
    if (!webview) {
        log::warn(category, "automation asked for a browsing context, but there is no webview");
        return nullptr;
    }
    return webview->view;
}

void Automation::describe_application(WebKitAutomationSession* session) const {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, config_.product_name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    // Parts that do not parse keep their 0: "1.4" gives 1.4.0, and "2.0.1-beta" gives 2.0.1.
    std::sscanf(config_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
}

}  // namespace vantrel::shell::detail
