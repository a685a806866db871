// Events from native code or from pages to the pages that listen, and to native listeners.
#include "shell/events/events.h"

#include <type_traits>

#include "shell/script_json.h"

namespace vantrel::shell::detail {

// One emission whose takers wait for the pages: `taken` runs when the last evaluation that
// was given it has answered, and when the emitter lets go without any (no page listened).
struct PendingTake {
    std::function<void()> taken;
    // The check matters because calling an empty std::function throws, and an exception leaving a
    // destructor ends the process.
    ~PendingTake() {
        if (taken) taken();
    }
};

namespace {

// Each evaluation has its own heap-allocated shared_ptr as data, and this callback owns it.
// Success and failure take the same path, since a page whose script failed must still count as
// having answered.
void on_evaluated(GObject* source, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<std::shared_ptr<PendingTake>*>(data);
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error))
        g_object_unref(value);
    if (error) g_error_free(error);
    delete pending;  // the last one runs `taken`
}

}  // namespace

void Events::listen_page(const std::string& webview_label, const std::string& event, std::uint64_t id) {
    // Creates the missing levels of the map. The ids form a set, so registering the same id twice
    // keeps one entry, and one unlisten removes it.
    page_listeners_[webview_label][event].insert(id);
}

void Events::unlisten_page(const std::string& webview_label, const std::string& event, std::uint64_t id) {
    const auto page = page_listeners_.find(webview_label);
    if (page == page_listeners_.end()) return;
    auto found = page->second.find(event);
    if (found != page->second.end()) {
        found->second.erase(id);
        // Drops an event whose last id has gone; the webview's own entry stays, possibly empty,
        // until forget_page.
        if (found->second.empty()) page->second.erase(found);
    }
}

void Events::forget_page(const std::string& webview_label) { page_listeners_.erase(webview_label); }

// Walks the webviews that have listeners and starts one asynchronous evaluation in each that
// matches. The script is asked for at the first match only and reused for the rest, so an event
// nobody listens to costs no serialisation.
std::size_t Events::run_in_listening_pages(const std::string* target, const std::string& event,
                                           const std::function<std::string()>& make_script,
                                           const std::shared_ptr<PendingTake>& taken) {
    std::string script;
    std::size_t pages = 0;
    for (auto& [label, listeners] : page_listeners_) {
        const WebviewEntry* webview = windows_.find_webview(label);
        if (!webview) continue;
        // A target matches either label: with webviews "a" and "b" in window "main", the target
        // "main" reaches both and "a" only the first.
        if (target && *target != label && *target != webview->window_label) continue;
        const auto listening = listeners.find(event);
        if (listening == listeners.end() || listening->second.empty()) continue;
        if (script.empty()) script = make_script();
        GAsyncReadyCallback callback = nullptr;
        gpointer data = nullptr;
        if (taken) {
            callback = on_evaluated;
            // One more reference for each page: with two pages and the caller's own, three must go
            // before `taken` runs, so it can't run while this loop is still starting evaluations.
            data = new std::shared_ptr<PendingTake>(taken);
        }
        webkit_web_view_evaluate_javascript(webview->view, script.c_str(), static_cast<gssize>(script.size()),
                                            nullptr, nullptr, nullptr, callback, data);
        ++pages;
    }
    return pages;
}

template <class Json>
void Events::emit_value(const std::string* target, const std::string& event, const Json& payload) {
    const auto script = [&] {
        // Ordered payloads are written to text here to keep their member order. The replace
        // handler turns invalid UTF-8 into the replacement character, where the default would
        // throw.
        if constexpr (std::is_same_v<Json, nlohmann::ordered_json>) {
            return event_dispatch_script_from_text(event, payload.dump(-1, ' ', false, Json::error_handler_t::replace));
        } else {
            return event_dispatch_script(event, payload);
        }
    };
    run_in_listening_pages(target, event, script, nullptr);
    // Native listeners hear only emissions without a target.
    if (target) return;
    std::vector<NativeListener> listeners;
    {
        // The matching listeners are copied under the lock and called after it is released, so a
        // listener may itself call listen or unlisten without deadlock. One removed in between
        // still gets this event.
        std::lock_guard lock(native_mutex_);
        for (const auto& [id, entry] : native_listeners_) {
            if (entry.first == event) listeners.push_back(entry.second);
        }
    }
    if (listeners.empty()) return;
    // Native listeners take the plain JSON type, which sorts members by key, so the order of an
    // ordered payload is not kept for them.
    const nlohmann::json value(payload);
    for (const auto& listener : listeners) listener(value);
}

void Events::emit(const std::string* target, const std::string& event, const nlohmann::json& payload) {
    emit_value(target, event, payload);
}

void Events::emit(const std::string* target, const std::string& event, const nlohmann::ordered_json& payload) {
    emit_value(target, event, payload);
}

void Events::emit_json(const std::string& target, const std::string& event, std::string_view payload_json,
                       std::function<void()> taken) {
    auto pending = std::make_shared<PendingTake>();
    pending->taken = std::move(taken);
    // The lambda's view of the payload is used only during this call, so the text needn't outlive
    // it.
    run_in_listening_pages(&target, event, [&] { return event_dispatch_script_from_text(event, payload_json); },
                           pending);
    // Without a listening page the last reference goes here, and `taken` runs at once.
}

std::uint64_t Events::listen(std::string event, NativeListener listener) {
    // Ids start at 1 and are not reused on unlisten; the map is ordered by id, which is also the
    // order in which listeners are called.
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
