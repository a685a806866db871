// The builder, the build of the application, and its run loop.
#include "shell/builder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <gtk/gtk.h>

#include "base/log/log.h"
#include "shell/schemes/app_scheme.h"
#include "shell/schemes/app_url.h"
#include "shell/bridge/commands.h"
#include "shell/bridge/page_call_key.h"
#include "shell/sandbox/web_sandbox.h"
#include "shell/shell_core.h"
#include "shell/shell_texts.h"

namespace vantrel::shell {

ErrorOr<Builder> Builder::create() {
    Builder builder;
    builder.key_ = TRY(draw_page_call_key());
    return builder;
}

Builder& Builder::setup(SetupStep step) {
    setup_ = std::move(step);
    return *this;
}

Builder& Builder::commands(dispatch::CommandTable table) {
    commands_ = std::move(table);
    return *this;
}

Builder& Builder::on_window_event(WindowEventHandler handler) {
    window_event_handlers_.push_back(std::move(handler));
    return *this;
}

Builder& Builder::on_menu_event(MenuEventHandler handler) {
    menu_event_handlers_.push_back(std::move(handler));
    return *this;
}

Builder& Builder::register_asynchronous_uri_scheme(std::string scheme, SchemeHandler handler) {
    schemes_.emplace_back(std::move(scheme), std::move(handler));
    return *this;
}

Builder& Builder::page_script(std::string script) {
    page_scripts_.push_back(std::move(script));
    return *this;
}

Builder& Builder::command_access(std::shared_ptr<const CommandAccess> access) {
    access_ = std::move(access);
    return *this;
}

Builder& Builder::page_notifications(PageNotificationHandler handler) {
    page_notifications_ = std::move(handler);
    return *this;
}

Builder& Builder::automation(bool enabled) {
    automation_ = enabled;
    return *this;
}

Builder& Builder::worker_threads(std::size_t count) {
    worker_threads_ = count == 0 ? 1 : count;
    return *this;
}

bool automation_requested(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--automation") return true;
    }
    return false;
}

namespace {

// The icon that every window made from now on shows. Main thread, after GTK is initialised. An
// icon whose pixels do not fill its size is left out.
void set_default_window_icon(const WindowIcon& icon) {
    constexpr int channels = 4;
    if (icon.size <= 0 || icon.rgba.size() != static_cast<std::size_t>(icon.size) * icon.size * channels) return;
    // The pixels live as long as the program: the image reads them where they are.
    GdkPixbuf* image = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.size, icon.size,
                                                icon.size * channels, nullptr, nullptr);
    gtk_window_set_default_icon(image);
    g_object_unref(image);
}

}  // namespace

ErrorOr<App> Builder::build(AppConfig config) && {
    if (!gtk_init_check(nullptr, nullptr)) return make_error("could not initialise GTK: no display");
    // No page is shown outside the sandbox.
    TRY(web_sandbox_ready());
    if (config.default_window_icon) set_default_window_icon(*config.default_window_icon);

    auto commands = commands_ ? std::move(*commands_) : TRY(dispatch::CommandTable::create({}, {}));
    for (const auto area : shell_command_areas()) TRY(commands.add(area));

    detail::CoreSetup setup;
    setup.access = access_ ? std::move(access_) : config.command_access;
    setup.key = std::move(key_);
    setup.config = std::move(config);
    setup.services = std::move(services_);
    setup.setup = std::move(setup_);
    setup.commands = std::make_shared<const dispatch::CommandTable>(std::move(commands));
    setup.page_scripts = std::move(page_scripts_);
    setup.window_event_handlers = std::move(window_event_handlers_);
    setup.menu_event_handlers = std::move(menu_event_handlers_);
    setup.page_notifications = std::move(page_notifications_);
    setup.automation = automation_;
    setup.worker_threads = worker_threads_;
    auto core = detail::Core::create(std::move(setup));

    auto serve = [assets = core->config.assets, missing = core->config.missing_asset](
                     AppHandle, SchemeRequest request, SchemeResponder responder) {
        responder.respond(serve_app_asset(assets, request, missing));
    };
    core->register_scheme(std::string(app_scheme), std::move(serve));
    for (auto& [scheme, handler] : schemes_) core->register_scheme(scheme, std::move(handler));

    return App(core);
}

namespace {

void start(const std::shared_ptr<detail::Core>& core) {
    if (core->exit->exiting() || core->exit->ended()) return;
    for (const auto& window : core->config.windows) {
        if (!window.create) continue;
        if (auto created = core->create_window(window, {}); !created) {
            core->setup_error = Error("could not create the window " + window.label, created.error());
            core->exit->finish_exit(1);
            return;
        }
    }
    core->exit->mark_running();
    if (core->setup) {
        if (auto set_up = core->setup(core->handle()); !set_up) {
            core->setup_error = Error(texts::setup_failed(set_up.error().message));
            core->exit->finish_exit(1);
            return;
        }
    }
    RunEvent ready(RunEvent::Kind::ready, std::nullopt);
    core->exit->deliver_run_event(ready);
}

// How long the exit waits for blocking jobs that still run (a keyring that waits for a prompt,
// a read that hangs): the program must end when asked, whatever they wait for.
constexpr std::chrono::milliseconds kBlockingJoinLimit{2000};

// False when blocking jobs still ran at the limit: they are left on their threads, and the
// process must then end without exit handlers.
bool end(detail::Core& core) {
    core.exit->mark_ended();
    core.exit->remove_signal_handlers();
    core.main->stop_and_drain();
    core.release();
    // Tasks still running are dropped here, on the main thread.
    return core.runtime->shutdown(kBlockingJoinLimit);
}

}  // namespace

ErrorOr<int> App::run(RunEventCallback callback) {
    auto core = core_;
    if (core->exit->ended() || core->loop) return make_error(std::string(texts::loop_ended));
    core->run_callback = std::move(callback);
    core->loop = g_main_loop_new(nullptr, FALSE);
    core->exit->attach_loop(core->loop);
    core->exit->install_signal_handlers();
    core->main->defer([core] { start(core); });
    g_main_loop_run(core->loop);
    core->exit->attach_loop(nullptr);
    g_main_loop_unref(core->loop);
    core->loop = nullptr;
    const bool joined = end(*core);
    if (!joined) {
        // What the jobs may still touch (the pool, the shell's state) must outlive them.
        const int code = core->setup_error ? 1 : core->exit->exit_code();
        if (core->setup_error) std::fprintf(stderr, "%s\n", core->setup_error->message.c_str());
        log::flush();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    if (core->setup_error) return make_error(*core->setup_error);
    return core->exit->exit_code();
}

App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;

App::~App() {
    if (core_ && !core_->exit->ended()) (void)end(*core_);
}

}  // namespace vantrel::shell
