// Events from native code or from pages to the pages that listen, and to native listeners. Page
// listeners belong to the page that registered them: a new page, or the webview's end, drops them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "shell/windows/windows.h"

namespace vantrel::shell::detail {

struct PendingTake;

class Events {
public:
    using NativeListener = std::function<void(const nlohmann::json& payload)>;

    explicit Events(Windows& windows) : windows_(windows) {}
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;

    // Main thread: the listeners of the page in a webview.
    void listen_page(const std::string& webview_label, const std::string& event, std::uint64_t id);
    void unlisten_page(const std::string& webview_label, const std::string& event, std::uint64_t id);
    void forget_page(const std::string& webview_label);

    // Main thread: to the listening pages of every webview, or of the webviews of one label (a
    // webview's label or its window's); without a target, to the native listeners as well.
    void emit(const std::string* target, const std::string& event, const nlohmann::json& payload);
    // The same with the payload's members in the order they were added.
    void emit(const std::string* target, const std::string& event, const nlohmann::ordered_json& payload);
    // Main thread: the payload as compact JSON text, kept as written, to the listening pages of
    // the webviews of `target`. `taken` runs once every one of them has run the event's script
    // (WebKit's answer to the evaluation, also when it failed), at once when none listens.
    void emit_json(const std::string& target, const std::string& event, std::string_view payload_json,
                   std::function<void()> taken);

    // Any thread. Native listeners run on the main thread.
    std::uint64_t listen(std::string event, NativeListener listener);
    void unlisten(std::uint64_t id);

private:
    // Runs `script` in the listening pages (of `target`, or of every webview); each evaluation
    // that `taken` is given reports back to it. The number of pages it went to.
    std::size_t run_in_listening_pages(const std::string* target, const std::string& event,
                                       const std::function<std::string()>& script,
                                       const std::shared_ptr<PendingTake>& taken);
    template <class Json>
    void emit_value(const std::string* target, const std::string& event, const Json& payload);

    Windows& windows_;
    // Main thread: webview label -> event name -> listener ids of its current page.
    std::map<std::string, std::map<std::string, std::set<std::uint64_t>>> page_listeners_;

    std::mutex native_mutex_;
    std::map<std::uint64_t, std::pair<std::string, NativeListener>> native_listeners_;
    std::atomic<std::uint64_t> next_native_listener_{1};
};

}  // namespace vantrel::shell::detail
