// The shell's own commands, "<area>|<name>", run on the main thread once the capability check
// has admitted them: events, the calling window, the application, the URL opener, and the
// page's pop-up menus (with the release of a menu as a shell resource).
#pragma once

#include <memory>

#include "shell/app_config.h"
#include "shell/dispatch/command_access.h"
#include "shell/events/events.h"
#include "shell/invocation.h"
#include "shell/main_thread.h"
#include "shell/menus/page_menus.h"
#include "shell/windows/windows.h"

namespace vantrel::rt {
class Runtime;
}

namespace vantrel::shell::detail {

// What the shell's commands work on.
struct ShellCommandServices {
    Windows& windows;
    Events& events;
    const AppConfig& config;
    rt::Runtime& runtime;
    MainThread& main;
    std::shared_ptr<PageMenus> menus;
};

void run_shell_command(const ShellCommandServices& shell, Invocation& call, const Admission& admission);

}  // namespace vantrel::shell::detail
