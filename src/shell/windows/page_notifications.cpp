/*
 * Grants the app's own origin the notification permission when WebKit asks the context for its
 * initial permissions, and supplies the script that makes requestPermission agree with it. The
 * script resolves to "granted" at once if that is what the page holds, and otherwise calls the
 * native function.
 */
#include "shell/windows/page_notifications.h"

#include <string>

#include "shell/schemes/app_url.h"

namespace vantrel::shell::detail {
namespace {

void on_initialize_permissions(WebKitWebContext* context, gpointer) {
    const std::string page = std::string(app_origin) + "/";
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(page.c_str());
    GList* allowed = g_list_append(nullptr, origin);
    webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
    // Frees only the list's nodes; the origin in it has its own reference, dropped on the next
    // line.
    g_list_free(allowed);
    webkit_security_origin_unref(origin);
}

constexpr std::string_view notification_source = R"js((function () {
  'use strict';
  const Native = window.Notification;
  if (!Native) return;
  const ask = Native.requestPermission.bind(Native);
  Object.defineProperty(Native, 'requestPermission', {
    configurable: true,
    writable: true,
    value: function (callback) {
      const answer = Native.permission === 'granted' ? Promise.resolve('granted') : ask();
      if (typeof callback === 'function') answer.then(callback);
      return answer;
    },
  });
})();
)js";

}  // namespace

std::string_view page_notification_script() { return notification_source; }

void grant_app_notifications(WebKitWebContext* context) {
    g_signal_connect(context, "initialize-notification-permissions", G_CALLBACK(on_initialize_permissions), nullptr);
}

}  // namespace vantrel::shell::detail
