// A later launch's side of the single-instance socket: connect, send the launch line, wait for
// the running instance's acknowledgement.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "base/error.h"
#include "base/fs/unique_fd.h"
#include "shell/desktop/instance/launch_message.h"

namespace vantrel::shell::desktop {

enum class HandOver {
    delivered,    // the running instance acknowledged the launch
    no_listener,  // nothing listens at the path (no socket file, or a stale one)
};

// Connects to the socket at `socket_path`; nothing when no instance listens there.
ErrorOr<std::optional<UniqueFd>> connect_to_instance(const std::filesystem::path& socket_path,
                                                              std::chrono::steady_clock::time_point deadline);
// Sends the launch line on a connection and waits for the acknowledgement.
ErrorOr<void> send_launch(const UniqueFd& connection, const InstanceLaunch& launch,
                          std::chrono::steady_clock::time_point deadline);

// Both: blocks for at most `time_limit` in all.
ErrorOr<HandOver> hand_over_launch(const std::filesystem::path& socket_path, const InstanceLaunch& launch,
                                   std::chrono::milliseconds time_limit);

}  // namespace vantrel::shell::desktop
