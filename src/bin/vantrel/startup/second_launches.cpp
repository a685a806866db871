/*
 * Links a later launch to the running program; the handle is copied under the mutex and used
 * outside it, so `attach` never waits for window or link work.
 */
#include "bin/vantrel/startup/second_launches.h"

#include "bin/vantrel/startup/main_window_focus.h"

namespace vantrel::startup {

void SecondLaunches::on_launch(const shell::desktop::InstanceLaunch& later) {
    shell::AppHandle app;
    {
        std::lock_guard lock(mutex_);
        app = app_;
    }
    if (app.valid()) focus_main_window(app);  // the launch's arguments are not read for this
    deep_links_->open_from_args(later.args);
}

void SecondLaunches::attach(shell::AppHandle app) {
    std::lock_guard lock(mutex_);
    app_ = std::move(app);
}

}  // namespace vantrel::startup
