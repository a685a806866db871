// The events of the application's run loop, delivered on the main thread to the callback
// given to App::run.
#pragma once

#include <optional>

namespace vantrel::shell {

// The code with which the shell exits in order to restart the program; never held back.
inline constexpr int restart_exit_code = 2147483647;

class RunEvent {
public:
    enum class Kind {
        ready,           // windows created, set-up step done
        exit_requested,  // AppHandle::exit, a termination signal, or the last window closed
        exit,            // the loop is about to end; nothing can hold it back
    };

    RunEvent(Kind kind, std::optional<int> code) : kind_(kind), code_(code) {}

    [[nodiscard]] Kind kind() const { return kind_; }
    // The code of an exit request; absent when the last window closed.
    [[nodiscard]] std::optional<int> code() const { return code_; }
    // Holds an exit request back (not one with the restart code).
    void prevent_exit() { prevented_ = true; }
    [[nodiscard]] bool exit_prevented() const {
        return kind_ == Kind::exit_requested && prevented_ && code_ != restart_exit_code;
    }

private:
    Kind kind_;
    std::optional<int> code_;
    bool prevented_ = false;
};

}  // namespace vantrel::shell
