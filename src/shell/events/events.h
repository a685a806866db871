// Events from native code or from pages to the pages that listen, and to native listeners. Page
// listeners belong to the page that registered them: a new page, or the webview's end, drops them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "shell/windows/windows.h"

namespace vantrel::shell::detail {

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

    // Any thread. Native listeners run on the main thread.
    std::uint64_t listen(std::string event, NativeListener listener);
    void unlisten(std::uint64_t id);

private:
    Windows& windows_;
    // Main thread: webview label -> event name -> listener ids of its current page.
    std::map<std::string, std::map<std::string, std::set<std::uint64_t>>> page_listeners_;

    std::mutex native_mutex_;
    std::map<std::uint64_t, std::pair<std::string, NativeListener>> native_listeners_;
    std::atomic<std::uint64_t> next_native_listener_{1};
};

}  // namespace vantrel::shell::detail
