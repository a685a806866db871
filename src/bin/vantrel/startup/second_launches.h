// What a later launch of the program does in the running one: it brings the main window forward
// and hands over its `vantrel:` links. A launch can arrive while the program still starts, before
// the set-up step holds the application handle: its links are then kept by the deep-link facility
// until set-up listens for them, and nothing is lost.
#pragma once

#include <memory>
#include <mutex>

#include "shell/app_handle.h"
#include "shell/desktop/instance/deep_links.h"
#include "shell/desktop/instance/launch_message.h"

namespace vantrel::startup {

class SecondLaunches {
public:
    explicit SecondLaunches(std::shared_ptr<shell::desktop::DeepLinks> deep_links)
        : deep_links_(std::move(deep_links)) {}

    // The single-instance callback, on the main loop's thread. Before `attach` the main window is
    // not brought forward: the start shows it once the program is ready.
    void on_launch(const shell::desktop::InstanceLaunch& later);
    // The set-up step, as soon as the application handle exists.
    void attach(shell::AppHandle app);

private:
    std::shared_ptr<shell::desktop::DeepLinks> deep_links_;
    std::mutex mutex_;
    shell::AppHandle app_;
};

}  // namespace vantrel::startup
