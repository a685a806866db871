// An emitter that keeps every lifecycle event it is given, for the subsystem tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "system/lifecycle_events.h"
#include "support/event_wait.h"

namespace vantrel::system::testing {

class EventLog : public LifecycleEventEmitter {
public:
    ErrorOr<void> emit_to(std::string_view, std::string_view, json::OrderedValue payload) override {
        std::lock_guard lock(mutex_);
        events_.push_back(nlohmann::json(std::move(payload)));
        changed_.notify_all();
        return {};
    }
    std::vector<nlohmann::json> all() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // "kind" or "kind:subsystemId" of each event, subsystemOutput left out.
    std::vector<std::string> steps() const {
        std::vector<std::string> out;
        for (const auto& event : all()) {
            const std::string kind = event["kind"];
            if (kind == "subsystemOutput") continue;
            out.push_back(event.contains("subsystemId") ? kind + ":" + event["subsystemId"].get<std::string>() : kind);
        }
        return out;
    }
    // The messages of the subsystemOutput events of one subsystem.
    std::vector<std::string> output_of(const std::string& id) const {
        std::vector<std::string> out;
        for (const auto& event : all())
            if (event["kind"] == "subsystemOutput" && event["subsystemId"] == id) out.push_back(event["message"]);
        return out;
    }

    // Waits until an event of that kind has been emitted; false after `limit`.
    bool wait_for_kind(const std::string& kind, std::chrono::seconds limit = test_support::kEventLimit) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            for (const auto& event : events_)
                if (event["kind"] == kind) return true;
            return false;
        });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<nlohmann::json> events_;
};

}  // namespace vantrel::system::testing
