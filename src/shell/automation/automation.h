// WebDriver automation (behind --automation): the web context accepts an automation session,
// and the session's browsing context is an existing webview's window.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "shell/app_config.h"
#include "shell/windows/windows.h"

namespace vantrel::shell::detail {

class Automation {
public:
    // The session drives the webview labelled config.automation_webview, else the first webview.
    Automation(const AppConfig& config, Windows& windows) : config_(config), windows_(windows) {}
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;

    // Main thread, at build.
    void enable(WebKitWebContext* context);

    // The webview a session asks for, or null without webviews.
    WebKitWebView* browsing_context();
    void describe_application(WebKitAutomationSession* session) const;

private:
    const AppConfig& config_;
    Windows& windows_;
};

}  // namespace vantrel::shell::detail
