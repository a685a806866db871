// Events from native code or from pages to the pages that listen, and to native listeners.
#include "shell/script_json.h"
#include "shell/shell_core.h"

namespace vantrel::shell::detail {

void Core::emit_event(const std::string* target, const std::string& event, const nlohmann::json& payload) {
    std::string script;
    for (auto& [label, webview] : webviews) {
        if (target && *target != label && *target != webview.window_label) continue;
        const auto listening = webview.listeners.find(event);
        if (listening == webview.listeners.end() || listening->second.empty()) continue;
        if (script.empty()) script = event_dispatch_script(event, payload);
        webkit_web_view_evaluate_javascript(webview.view, script.c_str(), static_cast<gssize>(script.size()),
                                            nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    if (target) return;
    std::vector<AppHandle::NativeListener> listeners;
    {
        std::lock_guard lock(native_mutex);
        for (const auto& [id, entry] : native_listeners) {
            if (entry.first == event) listeners.push_back(entry.second);
        }
    }
    for (const auto& listener : listeners) listener(payload);
}

}  // namespace vantrel::shell::detail
