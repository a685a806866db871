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
#include "main/app_menu.h"
#include "main/client_context.h"
#include "main/client_setup.h"
#include "main/command_line_plugin.h"
#include "main/shell_plugin.h"
#include "shell/builder.h"
#include "shell/config_thread.h"
#include "shell/sandbox/web_sandbox.h"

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
    // No page is shown outside the web sandbox: the one line says why.
    if (const auto& sandbox = shell::web_sandbox_ready(); !sandbox) {
        std::fprintf(stderr, "%s\n", sandbox.error().message.c_str());
        return 1;
    }

    auto builder = shell::Builder::create();
    if (!builder) stop("running the application failed: " + builder.error().message);
    // The command-line plugin's page interface, then the shell plugin's; the command line they
    // read is managed.
    builder->page_script(std::string(client::command_line_page_script()))
        .page_script(std::string(client::shell_page_script()));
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

    // The pages' commands and the two plugins' in one table.
    auto table = client::client_command_table();
    if (table) {
        for (const auto area : {client::command_line_commands(), client::shell_plugin_commands()}) {
            if (auto added = table->add(area); !added) table = std::unexpected(std::move(added.error()));
            if (!table) break;
        }
    }
    if (!table) stop("running the application failed: " + table.error().message);
    builder->commands(std::move(*table));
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
