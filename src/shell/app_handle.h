// The application handle: cheap to copy, safe to use from any thread. Everything that
// touches a window or webview runs on the main loop: called there, at once; called from
// another thread, actions are posted and queries wait for the main loop's answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "shell/app_config.h"
#include "shell/dispatch/managed_services.h"

namespace vantrel::rt {
class Runtime;
}

namespace vantrel::shell {

namespace detail {
struct Core;
}

class MainThread;
class Window;

class AppHandle {
public:
    AppHandle() = default;
    explicit AppHandle(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}

    // Managed services: one per type for the life of the program.
    template <class T>
    bool manage(std::shared_ptr<T> service) const {
        return services().manage<T>(std::move(service));
    }
    template <class T>
    [[nodiscard]] std::shared_ptr<T> state() const {
        return services().get<T>();
    }
    // All of them, for code that looks services up by type itself (the native commands).
    [[nodiscard]] std::shared_ptr<const ManagedServices> managed_services() const;

    [[nodiscard]] const AppConfig& config() const;
    [[nodiscard]] const std::string& version() const;
    [[nodiscard]] rt::Runtime& runtime() const;

    // Windows and webviews by label.
    [[nodiscard]] std::optional<Window> get_webview_window(std::string_view label) const;
    [[nodiscard]] std::vector<std::string> window_labels() const;
    [[nodiscard]] bool has_webview(std::string_view label) const;

    // A window with one webview labelled like the window.
    ErrorOr<void> create_window(WindowConfig window) const;
    // A window that holds several labelled webviews (its `page` is not used).
    ErrorOr<void> create_window_with_webviews(WindowConfig window, std::vector<WebviewConfig> webviews) const;
    ErrorOr<void> add_webview(std::string_view window_label, WebviewConfig webview) const;
    // Runs `script` in the top frame of a webview; the result is dropped.
    ErrorOr<void> evaluate_script(std::string_view webview_label, std::string script) const;

    // Events to every listening page (and native listener), or to the webviews of one label
    // (a webview's label or its window's).
    // Objects keep their members in the order they were added (a nlohmann::json converts with
    // its members sorted).
    ErrorOr<void> emit(std::string_view event, nlohmann::ordered_json payload) const;
    ErrorOr<void> emit_to(std::string_view label, std::string_view event, nlohmann::ordered_json payload) const;
    // The payload as compact JSON text, kept as written. `taken` runs once, on the main thread
    // when the listening pages of `label` have run the event (at once when none listens), or
    // on the caller's thread when the main loop has ended.
    ErrorOr<void> emit_json_to(std::string_view label, std::string_view event, std::string payload_json,
                               std::function<void()> taken) const;
    using NativeListener = std::function<void(const nlohmann::json& payload)>;
    // Native listeners run on the main thread.
    std::uint64_t listen(std::string event, NativeListener listener) const;
    void unlisten(std::uint64_t id) const;

    // An exit request with `code`, handled on the main loop like any other. After the loop has
    // ended, the process ends at once with `code`.
    void exit(int code) const;
    // Exit with restart_exit_code; never held back.
    void restart() const;

    // Runs `work` on the main loop (at once when called there). False after the loop ended.
    bool run_on_main_thread(std::function<void()> work) const;
    // The main loop's posting, for facilities that reach the main loop themselves (the tray).
    [[nodiscard]] std::shared_ptr<MainThread> main_thread() const;

    [[nodiscard]] bool valid() const { return static_cast<bool>(core_); }
    [[nodiscard]] const std::shared_ptr<detail::Core>& core() const { return core_; }

private:
    [[nodiscard]] ManagedServices& services() const;
    std::shared_ptr<detail::Core> core_;
};

}  // namespace vantrel::shell
