// Facilities (tray, dialogs, notifications, opener, single instance, deep links) hook into
// the shell here: work at build and at ready, scripts for every page of the app, and the
// commands of their own area ("dialog|message" for a plugin named "dialog").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "shell/dispatch/command_access.h"
#include "shell/invocation.h"

namespace vantrel::shell {

class Plugin {
public:
    virtual ~Plugin() = default;

    // The command area this plugin answers; also its name in logs.
    [[nodiscard]] virtual std::string_view name() const = 0;
    // On the main thread while the application is built; an error stops the build.
    virtual ErrorOr<void> on_build(AppHandle /*app*/) { return {}; }
    // On the main thread after the set-up step, before the ready event.
    virtual void on_ready(AppHandle /*app*/) {}
    // Added to the top frame of every page of the app, after the page interface.
    [[nodiscard]] virtual std::vector<std::string> page_scripts() const { return {}; }
    // A command "<name()>|..." that the capability check admitted. False: not known.
    virtual bool invoke(Invocation& /*call*/, const Admission& /*admission*/) { return false; }
};

}  // namespace vantrel::shell
