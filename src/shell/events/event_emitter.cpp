// Events from native code or from pages to the pages that listen, and to native listeners.
#include "shell/events/events.h"

#include "shell/script_json.h"

namespace vantrel::shell::detail {

void Events::listen_page(const std::string& webview_label, const std::string& event, std::uint64_t id) {
    page_listeners_[webview_label][event].insert(id);
}

void Events::unlisten_page(const std::string& webview_label, const std::string& event, std::uint64_t id) {
    const auto page = page_listeners_.find(webview_label);
    if (page == page_listeners_.end()) return;
    auto found = page->second.find(event);
    if (found != page->second.end()) {
        found->second.erase(id);
        if (found->second.empty()) page->second.erase(found);
    }
}

void Events::forget_page(const std::string& webview_label) { page_listeners_.erase(webview_label); }

void Events::emit(const std::string* target, const std::string& event, const nlohmann::json& payload) {
    std::string script;
    for (auto& [label, listeners] : page_listeners_) {
        const WebviewEntry* webview = windows_.find_webview(label);
        if (!webview) continue;
        if (target && *target != label && *target != webview->window_label) continue;
        const auto listening = listeners.find(event);
        if (listening == listeners.end() || listening->second.empty()) continue;
        if (script.empty()) script = event_dispatch_script(event, payload);
        webkit_web_view_evaluate_javascript(webview->view, script.c_str(), static_cast<gssize>(script.size()),
                                            nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    if (target) return;
    std::vector<NativeListener> listeners;
    {
        std::lock_guard lock(native_mutex_);
        for (const auto& [id, entry] : native_listeners_) {
            if (entry.first == event) listeners.push_back(entry.second);
        }
    }
    for (const auto& listener : listeners) listener(payload);
}

std::uint64_t Events::listen(std::string event, NativeListener listener) {
    const auto id = next_native_listener_.fetch_add(1);
    std::lock_guard lock(native_mutex_);
    native_listeners_.emplace(id, std::make_pair(std::move(event), std::move(listener)));
    return id;
}

void Events::unlisten(std::uint64_t id) {
    std::lock_guard lock(native_mutex_);
    native_listeners_.erase(id);
}

}  // namespace vantrel::shell::detail
