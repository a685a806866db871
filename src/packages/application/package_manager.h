// The package manager's state that the shell's own commands reach: the acknowledgements a
// removal waits for, and the lock a removal holds from start to end.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "runtime/mutex.h"
#include "runtime/oneshot.h"

namespace vantrel::packages {

struct ApplicationPackageManager {
    // Request id -> where the main window's answer goes (an error text, or none).
    std::mutex acknowledgements_mutex;
    std::map<std::string, rt::OneshotSender<std::optional<std::string>>> pending_acknowledgements;
    rt::AsyncMutex removal_lock;
    // How long a removal waits for the main window to stop the application.
    std::chrono::nanoseconds acknowledgement_wait = std::chrono::seconds(45);
};

}  // namespace vantrel::packages
