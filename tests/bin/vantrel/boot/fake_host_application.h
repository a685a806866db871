// A HostApplication for the boot tests: windows are labels with a visibility, exit
// requests are recorded, and every window operation can be made to fail.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bin/vantrel/boot/host_application.h"
#include "runtime/runtime.h"
#include "support/event_wait.h"

namespace vantrel::boot::testing {

// Coroutines on the runtime's threads call this while the test thread looks on, so the methods
// that touch windows, focus or exit codes take mutex_. The public fields go around it: set them
// only while no operation is running.
class FakeHostApplication final : public HostApplication {
public:
    explicit FakeHostApplication(rt::Runtime& runtime) : runtime_(runtime) {}

    boost::asio::any_io_executor executor() override { return runtime_.executor(); }
    // Only records the code and wakes wait_for_exit; the process goes on.
    void request_exit(int code) override {
        std::lock_guard lock(mutex_);
        exit_codes.push_back(code);
        changed_.notify_all();
    }
    bool has_window(std::string_view label) override {
        std::lock_guard lock(mutex_);
        return windows.contains(std::string(label));
    }
    // The label is taken by value, since the coroutine may run after the caller's argument is
    // gone.
    boost::asio::awaitable<ErrorOr<void>> show_window(std::string label) override {
        co_return set_visible(label, true, "show");
    }
    boost::asio::awaitable<ErrorOr<void>> focus_window(std::string label) override {
        // No co_await follows, so the lock is never held across a suspension.
        std::lock_guard lock(mutex_);
        if (failing == "focus") co_return std::unexpected(Error("focus failed"));
        focused = std::string(label);
        co_return ErrorOr<void>{};
    }
    boost::asio::awaitable<ErrorOr<void>> hide_window(std::string label) override {
        co_return set_visible(label, false, "hide");
    }
    bool read_minimized() override { return minimized; }

    bool visible(const std::string& label) {
        std::lock_guard lock(mutex_);
        // Throws std::out_of_range for a label erased from the map, unlike has_window, which
        // returns false.
        return windows.at(label);
    }
    std::vector<int> exits() {
        std::lock_guard lock(mutex_);
        return exit_codes;
    }
    // Waits until an exit has been requested; false after the bound of any event.
    bool wait_for_exit() {
        std::unique_lock lock(mutex_);
        // The condition is checked before waiting, so an exit recorded earlier returns true
        // immediately.
        return changed_.wait_for(lock, test_support::kEventLimit, [&] { return !exit_codes.empty(); });
    }

    std::map<std::string, bool> windows{{"main", false}, {"splash", true}};
    std::string focused;
    std::string failing;  // "show", "focus" or "hide"
    bool minimized = false;
    std::vector<int> exit_codes;

private:
    ErrorOr<void> set_visible(std::string_view label, bool visible, std::string_view operation) {
        std::lock_guard lock(mutex_);
        // Checked before the map is touched, so a failed operation leaves the visibility as it
        // was.
        if (failing == operation) return std::unexpected(Error(std::string(operation) + " failed"));
        windows.at(std::string(label)) = visible;
        return {};
    }

    // Not owned; the runtime has to outlive this object.
    rt::Runtime& runtime_;
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace vantrel::boot::testing
