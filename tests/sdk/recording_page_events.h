// Page events as the SDK's tests see them: every emission recorded with its target ("*" for
// every page), safe to read while the commands' tasks emit more.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/dispatch/page_events.h"
#include "support/event_wait.h"
#include "support/held_takes.h"

namespace vantrel::sdk::test {

struct EmittedEvent {
    std::string target;  // a label, or "*"
    std::string name;
    json::Value payload;
    std::string text;  // the payload's JSON text, its members in the order they were written
};

class RecordingPageEvents final : public dispatch::PageEvents {
public:
    ErrorOr<void> emit_to_all(std::string_view event, json::OrderedValue payload) override {
        return record("*", event, json::write(payload));
    }
    ErrorOr<void> emit_to(std::string_view label, std::string_view event, json::OrderedValue payload) override {
        return record(label, event, json::write(payload));
    }
    // Taken at once, as a page that keeps up would; or, while held, once released.
    ErrorOr<void> emit_json_to(std::string_view label, std::string_view event, std::string payload_json,
                               dispatch::EventTaken taken) override {
        auto recorded = record(label, event, std::move(payload_json));
        if (taken) takes_.take(std::move(taken));
        return recorded;
    }
    // A page that has fallen behind: from now on nothing is taken until `release`.
    void hold() { takes_.hold(); }
    // Takes what was held, and everything from now on.
    void release() { takes_.release(); }

    std::vector<EmittedEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Waits until `done` holds for the events so far; false after the bound.
    template <class Done>
    bool wait_until(Done done) const {
        return test_support::poll_until(test_support::kEventLimit, [&] { return done(events()); });
    }
    // Emissions of that name fail with `text` from now on (none: they succeed again).
    void fail(std::string name, std::optional<std::string> text) {
        std::lock_guard lock(mutex_);
        failing_name_ = std::move(name);
        failing_text_ = std::move(text);
    }

private:
    ErrorOr<void> record(std::string_view target, std::string_view event, std::string text) {
        std::lock_guard lock(mutex_);
        if (failing_text_ && event == failing_name_) return make_error(*failing_text_);
        events_.push_back({std::string(target), std::string(event), json::Value::parse(text), std::move(text)});
        return {};
    }

    mutable std::mutex mutex_;
    std::vector<EmittedEvent> events_;
    test_support::HeldTakes takes_;
    std::string failing_name_;
    std::optional<std::string> failing_text_;
};

}  // namespace vantrel::sdk::test
