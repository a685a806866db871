// The fake tray host's watcher (tests/fakes/fake_tray_watcher.cpp) on the test's session bus: its
// output lines, and its commands. Made once the watcher owns its name on the bus (the test's
// desktop starts the bus before the test), so a program started after it finds the host there. It
// ends when its input closes.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/fs/unique_fd.h"
#include "runtime/spawn/spawn.h"

namespace vantrel::e2e {

class TrayWatcher {
public:
    // `args` go to the fake (e.g. "--answer-after", "3000" for a slow host).
    explicit TrayWatcher(std::vector<std::string> args = {});
    ~TrayWatcher();
    TrayWatcher(const TrayWatcher&) = delete;
    TrayWatcher& operator=(const TrayWatcher&) = delete;

    [[nodiscard]] std::vector<std::string> lines() const;
    [[nodiscard]] bool saw(std::string_view line) const;
    void send(const std::string& command);

    // The exported menu, read once: "<state> <label>" for the top entries and
    // "  <state> <icon|no-icon> <label>" for the entries of their submenus, and the bus ids by label.
    struct Menu {
        std::vector<std::string> entries;
        std::map<std::string, std::string> ids;
    };
    Menu read_menu();

private:
    std::optional<process::Child> child_;
    UniqueFd input_;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace vantrel::e2e
