// The package manager's state that the shell's own commands reach: the acknowledgements a
// removal waits for, and the lock a removal holds from start to end.
#pragma once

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
};

// Whether the manifest of an application grants a permission; an unknown application
// counts as not granted. Until packages are installed, no application is known.
class PermissionCheck {
public:
    virtual ~PermissionCheck() = default;
    [[nodiscard]] virtual bool grants(std::string_view application_id, std::string_view permission) const = 0;
};

}  // namespace vantrel::packages
