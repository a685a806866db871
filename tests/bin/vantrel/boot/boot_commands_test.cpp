/*
 * Drives the boot commands and the exit handling against a fake application and, where a running
 * system is needed, a real shell child. The main window is revealed once two flags on the
 * coordinator are set, main_interface_ready by the main_ready command and system_running by the
 * start task, in either order. An exit request is held back while the shutdown stops the services
 * and subsystems, after which the shutdown asks for the exit itself. Tests either run that path or
 * set the coordinator's flags by hand to reach one state directly.
 */
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bin/vantrel/boot/boot_commands.h"
#include "bin/vantrel/boot/exit_handling.h"
#include "bin/vantrel/boot/system_start_task.h"
#include "bin/vantrel/boot/fake_host_application.h"
#include "runtime/oneshot.h"
#include "runtime/runtime.h"
#include "system/subsystem_events.h"
#include "system/supervision_test_support.h"

namespace vantrel::boot {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using testing::FakeHostApplication;

system::SubsystemDefinition ready_child() {
    system::SubsystemDefinition d;
    d.program = "/bin/sh";
    // The child reports ready, then blocks in `read` until the stop message arrives on its input.
    // `read` waits for a whole line, so the newline at the end of stop_message is needed.
    d.args = {"-c", "echo '{\"event\":\"ready\"}'; read line; exit 0"};
    d.readiness = system::Readiness{system::Readiness::JsonEvent{"ready", 5s}};
    d.stop_message = "{\"event\":\"stop\"}\n";
    return d;
}

class BootCommandsTest : public ::testing::Test {
protected:
    // Replaces the fixture's empty coordinator, so call it before anything holds
    // coordinator.get(). The ASSERT leaves only this helper: after a failed registration the test
    // goes on with the old coordinator.
    void with_subsystem(system::SubsystemDefinition definition) {
        auto manager = std::make_unique<system::SubsystemManager>(events);
        ASSERT_TRUE(register_subsystem(*manager, "tov", std::move(definition)));
        coordinator = std::make_unique<BootCoordinator>(std::move(manager));
    }
    ErrorOr<void> reveal() { return runtime.block_on(reveal_main_window(coordinator.get(), &app)); }
    // Waits for the start task that start_system let go: until the system runs or failed.
    void wait_for_start_end() { ASSERT_TRUE(events->wait_for_kind("running") || events->wait_for_kind("failed", 1s)); }

    // Declared ahead of the coordinator, whose initialiser uses it. The log is shared, so it
    // outlives any manager that with_subsystem replaces.
    std::shared_ptr<system::testing::EventLog> events = std::make_shared<system::testing::EventLog>();
    std::unique_ptr<BootCoordinator> coordinator =
        std::make_unique<BootCoordinator>(std::make_unique<system::SubsystemManager>(events));
    // Members are destroyed in reverse order, so the runtime goes before the coordinator that its
    // tasks point to, and after `app`, which keeps a reference to it.
    rt::Runtime runtime{2};
    FakeHostApplication app{runtime};
    system::testing::IgnoreSigpipe ignore_sigpipe;
};

// Each command compares the calling window's label before doing anything else that shows: the
// flags stay false after a refusal.
TEST_F(BootCommandsTest, WindowGuardsRefuseOtherWindowsWithTheirTexts) {
    EXPECT_EQ(start_system(*coordinator, app, "main").error().message,
              "system startup can only be requested by the splash window");
    EXPECT_FALSE(coordinator->start_requested);
    EXPECT_EQ(close_startup_failure(*coordinator, app, "main").error().message,
              "startup failure can only be closed by the splash window");
    auto ready = runtime.block_on(main_ready(coordinator.get(), &app, "splash"));
    EXPECT_EQ(ready.error().message, "main readiness can only be reported by the main window");
    EXPECT_FALSE(coordinator->main_interface_ready);
}

TEST_F(BootCommandsTest, CloseStartupFailureNeedsAReportedFailure) {
    EXPECT_EQ(close_startup_failure(*coordinator, app, "splash").error().message,
              "the platform has not reported a startup failure");
    EXPECT_TRUE(app.exits().empty());
    // Set by hand in place of a failed start; the same call then succeeds and requests exit code
    // 1.
    coordinator->startup_failed = true;
    EXPECT_TRUE(close_startup_failure(*coordinator, app, "splash"));
    EXPECT_EQ(app.exits(), (std::vector<int>{1}));
}

TEST_F(BootCommandsTest, TheSecondOfStartAndMainReadyRevealsTheMainWindow) {
    with_subsystem(ready_child());
    // main_ready first: nothing is shown yet.
    EXPECT_TRUE(runtime.block_on(main_ready(coordinator.get(), &app, "main")));
    // main_ready succeeds although the system isn't running; it has only set its flag.
    EXPECT_FALSE(app.visible("main"));

    // Returns while the start task is still at work, which is why the test has to wait afterwards.
    // The event list below, with each step once, shows that the second call started nothing.
    ASSERT_TRUE(start_system(*coordinator, app, "splash"));
    ASSERT_TRUE(start_system(*coordinator, app, "splash"));  // starts nothing more
    wait_for_start_end();
    // The start task reveals after its success; wait until it did.
    ASSERT_TRUE(runtime.block_on([&]() -> asio::awaitable<bool> {
        asio::steady_timer timer(co_await asio::this_coro::executor);
        // The "running" event comes before the reveal, so waiting for the event is not enough. The
        // loop polls up to 500 times at 10 ms, about 5 seconds, and the timer frees the thread
        // between looks.
        for (int i = 0; i < 500 && !coordinator->main_revealed; ++i) {
            timer.expires_after(10ms);
            co_await timer.async_wait(asio::use_awaitable);
        }
        co_return coordinator->main_revealed.load();
    }()));
    EXPECT_TRUE(app.visible("main"));
    EXPECT_FALSE(app.visible("splash"));
    EXPECT_EQ(app.focused, "main");
    EXPECT_EQ(events->steps(), (std::vector<std::string>{"starting", "subsystemStarting:tov", "subsystemRunning:tov",
                                                         "running"}));

    // A later main_ready touches no window.
    app.windows["splash"] = true;
    // The splash was made visible again by hand; a second reveal would hide it, so its staying
    // visible shows that none took place.
    EXPECT_TRUE(runtime.block_on(main_ready(coordinator.get(), &app, "main")));
    EXPECT_TRUE(app.windows["splash"]);
    (void)runtime.block_on(run_system_stop(coordinator.get()));
}

TEST_F(BootCommandsTest, RevealNeedsBothFlagsAndHonoursMinimized) {
    EXPECT_TRUE(reveal());  // nothing ready: success without touching a window
    EXPECT_TRUE(app.visible("splash"));

    coordinator->main_interface_ready = true;
    coordinator->system_running = true;
    // A minimized start hides the splash without showing the main window, and still counts as
    // revealed, so later calls don't bring the window up.
    app.minimized = true;
    EXPECT_TRUE(reveal());
    EXPECT_FALSE(app.visible("main"));
    EXPECT_FALSE(app.visible("splash"));
    EXPECT_TRUE(coordinator->main_revealed);
}

TEST_F(BootCommandsTest, AFailedRevealLeavesItToBeTriedAgain) {
    coordinator->main_interface_ready = true;
    coordinator->system_running = true;
    struct Case {
        std::string missing_window;
        std::string failing;
        std::string text;
    };
    // An empty missing_window leaves both windows in place, and an empty `failing` matches no
    // operation, so each case breaks exactly one thing.
    for (const Case& c : {Case{"main", "", "main window is not available"},
                          Case{"splash", "", "splash window is not available"}, Case{"", "show", "show failed"},
                          Case{"", "focus", "focus failed"}, Case{"", "hide", "hide failed"}}) {
        // Reset for every case, because an attempt that fails at a later operation may already
        // have changed a window.
        app.windows = {{"main", false}, {"splash", true}};
        if (!c.missing_window.empty()) app.windows.erase(c.missing_window);
        app.failing = c.failing;
        auto revealed = reveal();
        ASSERT_FALSE(revealed) << c.text;
        EXPECT_EQ(revealed.error().message, c.text);
        EXPECT_FALSE(coordinator->main_revealed);
    }
    app.failing.clear();
    // With the fault gone the same call succeeds, which it could not show if a failed attempt had
    // set main_revealed.
    EXPECT_TRUE(reveal());
    EXPECT_TRUE(coordinator->main_revealed);
}

TEST_F(BootCommandsTest, NoRevealOnceTheShutdownStarted) {
    coordinator->main_interface_ready = true;
    coordinator->system_running = true;
    // Both reveal conditions hold, so only this flag keeps the windows untouched; the call still
    // reports success.
    coordinator->shutdown_started = true;
    EXPECT_TRUE(reveal());
    EXPECT_FALSE(app.visible("main"));
    EXPECT_FALSE(coordinator->main_revealed);
}

TEST_F(BootCommandsTest, TheFirstExitRequestIsHeldBackUntilEverythingStopped) {
    with_subsystem(ready_child());
    // Runs the start sequence directly, without the start task, so no reveal is involved. The lock
    // is released when the coroutine ends, before the shutdown begins. The lambda is a temporary
    // that the coroutine still uses, and it lasts until block_on returns.
    ASSERT_TRUE(runtime.block_on([&]() -> asio::awaitable<bool> {
        auto system = co_await coordinator->system_lock.lock();
        co_return (co_await system::start_system_sequence(system.get())).has_value();
    }()));
    std::atomic<int> service_stops{0};
    // The shutdown's service stop waits until the test has made its second request, so the
    // shutdown cannot have finished (when a request passes again) before it.
    auto gate = rt::oneshot<void>();
    // Makes a new plan for each request, but all plans share the counter and the gate by
    // reference. A second shutdown would therefore show as service_stops of 2.
    auto plan = [&] {
        ShutdownPlan p{coordinator.get(), {}};
        p.service_stops.push_back([&]() -> asio::awaitable<void> {
            ++service_stops;
            (void)co_await gate.second.receive();
        });
        return p;
    };

    // True means the exit is held back. The shutdown later requests it with the first code, 5; the
    // 7 of the second request is dropped.
    EXPECT_TRUE(handle_exit_request(app, plan(), 5));
    EXPECT_TRUE(handle_exit_request(app, plan(), 7));  // held again, starts nothing
    gate.first.send();
    ASSERT_TRUE(app.wait_for_exit());
    EXPECT_EQ(app.exits(), (std::vector<int>{5}));
    EXPECT_EQ(service_stops, 1);
    EXPECT_TRUE(coordinator->shutdown_finished);
    EXPECT_EQ(events->steps().back(), "stopped");
    // The shutdown's own request passes.
    EXPECT_FALSE(handle_exit_request(app, plan(), 5));
}

TEST_F(BootCommandsTest, ExitRequestsBeforeTheCoordinatorOrWithTheRestartCode) {
    EXPECT_FALSE(handle_exit_request(app, ShutdownPlan{}, 0));  // not managed yet: goes ahead
    // False lets the restart go ahead at once, yet the shutdown runs too and requests an exit with
    // the same code.
    EXPECT_FALSE(handle_exit_request(app, ShutdownPlan{coordinator.get(), {}}, restart_exit_code));
    ASSERT_TRUE(app.wait_for_exit());  // the restart still started the shutdown
    EXPECT_EQ(app.exits(), (std::vector<int>{restart_exit_code}));

    // A second application is needed because wait_for_exit returns at once when an exit is already
    // recorded, and a fresh coordinator because the first has been through its shutdown.
    FakeHostApplication other(runtime);
    auto fresh = std::make_unique<BootCoordinator>(std::make_unique<system::SubsystemManager>());
    // A request without a code ends in exit code 0.
    EXPECT_TRUE(handle_exit_request(other, ShutdownPlan{fresh.get(), {}}, std::nullopt));
    ASSERT_TRUE(other.wait_for_exit());
    EXPECT_EQ(other.exits(), (std::vector<int>{0}));
}

}  // namespace
}  // namespace vantrel::boot
