/*
 * Turns calls on a handle into work on the shared core: lookups ask the core directly, while
 * changes to windows, webview scripts and emitted events go through its main-thread object. The
 * closures sent there own a copy of the core pointer and of their arguments, so they stay valid
 * after the handle and the caller's strings are gone. When the loop no longer takes work, the
 * posting methods return the loop_ended error, and exit ends the process itself.
 */
#include "shell/app_handle.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "shell/shell_core.h"
#include "shell/shell_texts.h"
#include "shell/windows/window.h"

namespace vantrel::shell {

// Dereferences core_ unchecked, like the methods below, so the handle must be one for which
// valid() is true.
ManagedServices& AppHandle::services() const { return *core_->services; }

// Shares ownership, so the services stay alive with the result even after the handle is gone.
std::shared_ptr<const ManagedServices> AppHandle::managed_services() const { return core_->services; }

const AppConfig& AppHandle::config() const { return core_->config; }

const std::string& AppHandle::version() const { return core_->config.version; }

rt::Runtime& AppHandle::runtime() const { return *core_->runtime; }

std::optional<Window> AppHandle::get_webview_window(std::string_view label) const {
    if (!core_->windows->has_window(std::string(label))) return std::nullopt;
    // The window was there at the moment of the check; it can close before the caller uses the
    // result.
    return Window(*this, std::string(label));
}

std::vector<std::string> AppHandle::window_labels() const { return core_->windows->all_window_labels(); }

bool AppHandle::has_webview(std::string_view label) const { return core_->windows->has_webview(std::string(label)); }

ErrorOr<void> AppHandle::create_window(WindowConfig window) const {
    return create_window_with_webviews(std::move(window), {});
}

ErrorOr<void> AppHandle::create_window_with_webviews(WindowConfig window, std::vector<WebviewConfig> webviews) const {
    auto core = core_;
    return core->main->call<void>([core, window = std::move(window), webviews = std::move(webviews)] {
        return core->create_window(window, webviews);
    });
}

ErrorOr<void> AppHandle::add_webview(std::string_view window_label, WebviewConfig webview) const {
    auto core = core_;
    return core->main->call<void>([core, label = std::string(window_label), webview = std::move(webview)] {
        return core->windows->add_webview(label, webview);
    });
}

ErrorOr<void> AppHandle::evaluate_script(std::string_view webview_label, std::string script) const {
    // An unknown label is reported only here. The closure looks the webview up again when its turn
    // comes, since it may have closed in between; the script is then dropped without an error.
    if (!has_webview(webview_label)) return make_error(texts::webview_not_found(webview_label));
    auto core = core_;
    auto run = [core, label = std::string(webview_label), script = std::move(script)] {
        if (auto* webview = core->windows->find_webview(label)) {
            webkit_web_view_evaluate_javascript(webview->view, script.c_str(), static_cast<gssize>(script.size()),
                                                nullptr, nullptr, nullptr, nullptr, nullptr);
        }
    };
    if (!core->main->invoke(std::move(run))) return make_error(std::string(texts::loop_ended));
    return {};
}

ErrorOr<void> AppHandle::emit(std::string_view event, nlohmann::ordered_json payload) const {
    auto core = core_;
    auto run = [core, event = std::string(event), payload = std::move(payload)] {
        // The null label addresses all listeners, where emit_to passes a pointer to its captured
        // label.
        core->events->emit(nullptr, event, payload);
    };
    if (!core->main->invoke(std::move(run))) return make_error(std::string(texts::loop_ended));
    return {};
}

ErrorOr<void> AppHandle::emit_to(std::string_view label, std::string_view event,
                                 nlohmann::ordered_json payload) const {
    auto core = core_;
    auto run = [core, label = std::string(label), event = std::string(event), payload = std::move(payload)] {
        core->events->emit(&label, event, payload);
    };
    if (!core->main->invoke(std::move(run))) return make_error(std::string(texts::loop_ended));
    return {};
}

namespace {

// `taken` of an event whose work the loop may run, refuse or drop unrun: whichever comes
// first ends it, and the last owner runs it if nobody did.
struct TakeOnce {
    // Null once somebody has taken it over, which tells the destructor that nothing is left to
    // run.
    std::function<void()> taken;
    TakeOnce(const TakeOnce&) = delete;
    TakeOnce& operator=(const TakeOnce&) = delete;
    explicit TakeOnce(std::function<void()> f) : taken(std::move(f)) {}
    ~TakeOnce() {
        if (taken) taken();
    }
};

}  // namespace

ErrorOr<void> AppHandle::emit_json_to(std::string_view label, std::string_view event, std::string payload_json,
                                      std::function<void()> taken) const {
    auto core = core_;
    auto once = std::make_shared<TakeOnce>(std::move(taken));
    // Copies of this closure share one TakeOnce. Running it moves the callback out to emit_json
    // and leaves null behind, so the destructor does nothing; if the post is refused, the callback
    // runs at the latest when this function returns and releases its own share.
    auto run = [core, label = std::string(label), event = std::string(event), payload = std::move(payload_json),
                once] { core->events->emit_json(label, event, payload, std::exchange(once->taken, nullptr)); };
    if (!core->main->invoke(std::move(run))) return make_error(std::string(texts::loop_ended));
    return {};
}

std::uint64_t AppHandle::listen(std::string event, NativeListener listener) const {
    return core_->events->listen(std::move(event), std::move(listener));
}

void AppHandle::unlisten(std::uint64_t id) const { core_->events->unlisten(id); }

void AppHandle::exit(int code) const {
    auto core = core_;
    if (core->main->defer([core, code] { core->exit->request_exit(code); })) return;
    // Nobody can take the request any more: end the process with the code.
    std::fflush(nullptr);
    // Skips exit handlers, static destructors and stdio's own flushing, so buffered output would
    // be lost without the flush before it.
    std::_Exit(code);
}

void AppHandle::restart() const { exit(restart_exit_code); }

bool AppHandle::run_on_main_thread(std::function<void()> work) const { return core_->main->invoke(std::move(work)); }

std::shared_ptr<MainThread> AppHandle::main_thread() const { return core_->main; }

}  // namespace vantrel::shell
