// Lifecycle events: their JSON payloads, and how they leave through the emitter.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system/lifecycle_events.h"

namespace vantrel::system {
namespace {

using E = LifecycleEvent;

// Stands both in the events and, pasted in unescaped, in the expected JSON, so it must hold no
// character that JSON escapes.
const std::string not_ready = "process manager error: process 1 did not become ready in time";

// An event and the whole text it must turn into.
struct PayloadCase {
    LifecycleEvent event;
    std::string json;
};

// Adds nothing to the base; it only carries the parameter to the test.
class LifecyclePayload : public ::testing::TestWithParam<PayloadCase> {};

// Compares the text byte for byte, so the order of members, the absence of spaces and the form of
// each escape all count, where a comparison of parsed values would let them differ.
TEST_P(LifecyclePayload, IsTheExactJsonText) { EXPECT_EQ(lifecycle_event_json(GetParam().event), GetParam().json); }

INSTANTIATE_TEST_SUITE_P(
    EveryKind, LifecyclePayload,
    ::testing::Values(
        PayloadCase{{E::Starting{1}}, R"({"kind":"starting","subsystemCount":1})"},
        PayloadCase{{E::SubsystemStarting{"tov"}}, R"({"kind":"subsystemStarting","subsystemId":"tov"})"},
        PayloadCase{{E::SubsystemRunning{"tov", 1}}, R"({"kind":"subsystemRunning","subsystemId":"tov","processId":1})"},
        PayloadCase{{E::SubsystemOutput{"tov", "loading configuration"}},
                    R"({"kind":"subsystemOutput","subsystemId":"tov","message":"loading configuration"})"},
        PayloadCase{{E::SubsystemFailed{"tov", not_ready}},
                    R"({"kind":"subsystemFailed","subsystemId":"tov","message":")" + not_ready + "\"}"},
        PayloadCase{{E::SubsystemStopping{"tov"}}, R"({"kind":"subsystemStopping","subsystemId":"tov"})"},
        PayloadCase{{E::Running{}}, R"({"kind":"running"})"},
        PayloadCase{{E::Failed{not_ready}}, R"({"kind":"failed","message":")" + not_ready + "\"}"},
        PayloadCase{{E::Stopping{}}, R"({"kind":"stopping"})"},
        PayloadCase{{E::SubsystemStopped{"tov"}}, R"({"kind":"subsystemStopped","subsystemId":"tov"})"},
        PayloadCase{{E::Stopped{}}, R"({"kind":"stopped"})"},
        PayloadCase{{E::Starting{18446744073709551615u}}, R"({"kind":"starting","subsystemCount":18446744073709551615})"},
        // Escapes: quotation mark, backslash, the short control escapes, \u00xx for the rest.
        PayloadCase{{E::SubsystemOutput{"tov", "a\"b\\c\td\b\f\n\r\x01\x1f"}},
                    R"({"kind":"subsystemOutput","subsystemId":"tov","message":"a\"b\\c\td\b\f\n\r\u0001\u001f"})"},
        // "/" and everything beyond ASCII are written as they are.
        PayloadCase{{E::SubsystemOutput{"tov", "/ws → ready ✓"}},
                    R"({"kind":"subsystemOutput","subsystemId":"tov","message":"/ws → ready ✓"})"},
        PayloadCase{{E::SubsystemOutput{"tov", ""}}, R"({"kind":"subsystemOutput","subsystemId":"tov","message":""})"}));

// Holds its own copies, because the emitter receives the label and the name as views that need not
// outlive the call.
struct Delivery {
    std::string label;
    std::string name;
    std::string payload;
};

// Stands in for the window side. It keeps what it is sent, or fails in one of two ways, as the
// mode says.
class RecordingEmitter : public LifecycleEventEmitter {
public:
    // An emitter can fail by returning an error or by throwing, and the code under test has to
    // cope with both.
    enum class Mode { deliver, fail, throw_ };
    explicit RecordingEmitter(Mode mode = Mode::deliver) : mode_(mode) {}

    ErrorOr<void> emit_to(std::string_view label, std::string_view event_name, json::OrderedValue payload) override {
        // Both failures leave before the delivery is recorded, so `delivered` stays empty in those
        // modes.
        if (mode_ == Mode::throw_) throw std::runtime_error("window closed");
        if (mode_ == Mode::fail) return make_error("no window labelled splash");
        // The payload is turned into text here, which keeps the order of its members visible to
        // the tests.
        delivered.push_back({std::string(label), std::string(event_name), json::write(payload)});
        return {};
    }

    std::vector<Delivery> delivered;

private:
    Mode mode_;
};

TEST(LifecycleEmission, GoesToTheSplashWindowUnderItsEventName) {
    RecordingEmitter emitter;
    emit_lifecycle_event(&emitter, LifecycleEvent{E::Stopping{}});
    emit_lifecycle_event(&emitter, LifecycleEvent{E::SubsystemStopped{"tov"}});
    // An assertion, not an expectation: the lines below index the list and must not run if it is
    // shorter.
    ASSERT_EQ(emitter.delivered.size(), 2u);
    EXPECT_EQ(emitter.delivered[0].label, "splash");
    EXPECT_EQ(emitter.delivered[0].name, "system://lifecycle");
    EXPECT_EQ(emitter.delivered[0].payload, R"({"kind":"stopping"})");
    EXPECT_EQ(emitter.delivered[1].payload, R"({"kind":"subsystemStopped","subsystemId":"tov"})");
}

// The members reach the window in the order the peers read, not sorted ("processId" after
// "subsystemId").
TEST(LifecycleEmission, KeepsTheMembersInThePartsOrder) {
    RecordingEmitter emitter;
    emit_lifecycle_event(&emitter, LifecycleEvent{E::SubsystemRunning{"tov", 1}});
    // Sorting would show in this event too, as "message" would then come before "subsystemId".
    emit_lifecycle_event(&emitter, LifecycleEvent{E::SubsystemFailed{"tov", "m"}});
    ASSERT_EQ(emitter.delivered.size(), 2u);
    EXPECT_EQ(emitter.delivered[0].payload, R"({"kind":"subsystemRunning","subsystemId":"tov","processId":1})");
    EXPECT_EQ(emitter.delivered[1].payload, R"({"kind":"subsystemFailed","subsystemId":"tov","message":"m"})");
}

TEST(LifecycleEmission, FailuresAndAMissingEmitterReachNobody) {
    // With no emitter there is nothing to inspect; the call only has to return.
    emit_lifecycle_event(nullptr, LifecycleEvent{E::Running{}});
    RecordingEmitter failing(RecordingEmitter::Mode::fail);
    emit_lifecycle_event(&failing, LifecycleEvent{E::Running{}});
    RecordingEmitter throwing(RecordingEmitter::Mode::throw_);
    // An exception that escaped from this call would fail the test, so reaching the checks below
    // shows that it was held back.
    emit_lifecycle_event(&throwing, LifecycleEvent{E::Running{}});
    EXPECT_TRUE(failing.delivered.empty());
    EXPECT_TRUE(throwing.delivered.empty());
}

}  // namespace
}  // namespace vantrel::system
