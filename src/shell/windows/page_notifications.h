// The web notification permission of the shell's own pages (the app scheme's origin), held from
// the start so that `Notification.permission` reads "granted" before any request. Their
// notifications then reach the shell's page-notification hook (window_factory.cpp).
#pragma once

#include <string_view>

#include <webkit2/webkit2.h>

namespace vantrel::shell::detail {

// Main thread, before the first webview is made.
void grant_app_notifications(WebKitWebContext* context);

// The pages' side, put into each of the shell's own pages: `Notification.requestPermission()`
// answers the permission they hold rather than asking again (WebKit would answer "denied"
// without asking the shell).
std::string_view page_notification_script();

}  // namespace vantrel::shell::detail
