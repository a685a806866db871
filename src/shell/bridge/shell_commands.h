// The shell's own commands, "<area>|<name>", run on the main thread once the capability check
// has admitted them: events, the calling window, the application, and the URL opener.
#pragma once

#include "shell/app_config.h"
#include "shell/command_access.h"
#include "shell/events/events.h"
#include "shell/invocation.h"
#include "shell/main_thread.h"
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
};

void run_shell_command(const ShellCommandServices& shell, Invocation& call, const Admission& admission);

}  // namespace vantrel::shell::detail
