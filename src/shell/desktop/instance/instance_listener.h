// The running instance's side of the single-instance socket: accepts the connections of later
// launches on a GLib main context, reads each one's launch line, acknowledges it and hands the
// launch to a callback on that context.
#pragma once

#include <functional>
#include <memory>
#include <filesystem>

#include <glib.h>

#include "base/error.h"
#include "base/fs/unique_fd.h"
#include "shell/desktop/instance/launch_message.h"

namespace vantrel::shell::desktop {

class InstanceListener {
public:
    using OnLaunch = std::function<void(InstanceLaunch)>;

    // Listens on `socket_fd`, a bound and listening Unix stream socket at `socket_path`, on
    // `context` (null: the global default context, the GTK main loop's). `on_launch` is called on
    // that context, after the launch has been acknowledged.
    static ErrorOr<std::unique_ptr<InstanceListener>> start(UniqueFd socket_fd,
                                                            std::filesystem::path socket_path, OnLaunch on_launch,
                                                            GMainContext* context = nullptr);

    // Stops listening, drops half-read connections and removes the socket file if it is still ours.
    // Call it on the listener's context (or when that context no longer runs).
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    [[nodiscard]] const std::filesystem::path& socket_path() const;

    struct State;

private:
    explicit InstanceListener(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vantrel::shell::desktop
