// vantrel-client, the client window program: a splash window until the local server is ready,
// then the server's web application in the main window, zoomed to fit.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/config.h"
#include "api/page_commands.h"
#include "api/zoom_task.h"
#include "base/log/log.h"
#include "lib/shell_dispatch/native_command_bridge.h"
#include "main/app_menu.h"
#include "main/client_context.h"
#include "main/client_setup.h"
#include "main/command_line_plugin.h"
#include "main/shell_plugin.h"
#include "shell/builder.h"
#include "shell/config_thread.h"

namespace {

[[noreturn]] void stop(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(nullptr);
    std::exit(101);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vantrel;
    std::signal(SIGPIPE, SIG_IGN);
    // Quiet by default: standard error carries only a fatal start-up line, unless SPDLOG_LEVEL
    // asks for more.
    log::setup({.env_var = "SPDLOG_LEVEL", .default_filter = ""});

    auto builder = shell::Builder::create();
    if (!builder) stop("running the application failed: " + builder.error().message);
    // The command-line plugin, then the shell plugin; the command line they read is managed.
    auto command_line_plugin = client::command_line_plugin();
    if (!command_line_plugin) stop("running the application failed: " + command_line_plugin.error().message);
    auto shell_plugin = client::shell_plugin();
    if (!shell_plugin) stop("running the application failed: " + shell_plugin.error().message);
    builder->plugin(std::move(*command_line_plugin)).plugin(std::move(*shell_plugin));
    builder->manage(std::make_shared<client::CommandLine>(
        std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc)));
    builder->manage(std::make_shared<client::SharedConfig>());
    builder->on_menu_event(client::on_menu_event);

    auto [sizes, sized] = rt::unbounded_channel<client::SizeConfig>();
    builder->on_window_event([sizes](const shell::Window& window, shell::WindowEvent& event) mutable {
        if (window.label() == "main") client::on_main_window_event(sizes, window, event);
    });
    auto inputs = std::make_shared<client::SetupInputs>();
    inputs->sizes = std::make_shared<rt::Receiver<client::SizeConfig>>(std::move(sized));
    builder->setup([inputs](shell::AppHandle app) { return client::setup_client_window(std::move(app), *inputs); });

    auto table = client::client_command_table();
    if (!table) stop("running the application failed: " + table.error().message);
    auto commands = std::make_shared<const dispatch::CommandTable>(std::move(*table));
    builder->invoke_handler([commands](shell::Invocation& call) { return dispatch::dispatch_invocation(*commands, call); });
    // The shell's and the plugins' commands are checked against the page command table that the
    // generated context carries.

    auto config = shell::build_configuration_on_its_own_thread(
        client::generated_client_context, "gen-context", "the generated context failed during its creation");
    if (!config) stop(config.error().message);
    auto app = std::move(*builder).build(std::move(*config));
    if (!app) stop("running the application failed: " + app.error().message);
    auto code = app->run([](const shell::AppHandle&, shell::RunEvent&) {});
    if (!code) stop(code.error().message);
    return *code;
}
