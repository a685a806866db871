// Stopping sessions: a shell asked to exit, children that ignore their input or SIGHUP (ended
// within the bounds, grandchildren too), stops that meet, and the bulk stops of removal and exit.
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "base/scoped_env.h"
#include "sdk/terminal/terminal_fixture.h"

namespace vantrel::sdk::terminal::test {
namespace {

using namespace std::chrono_literals;

// Whether `pid` is gone and reaped (a zombie still answers signal 0).
bool gone(int pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

int pid_in(const std::filesystem::path& file) {
    int pid = 0;
    std::ifstream(file) >> pid;
    return pid;
}

TEST_F(Terminals, AShellThatObeysExitEndsWithItsOwnStatusWithinTheGrace) {
    // A grace no machine reaches: the shell ends by the exit text, not by a signal.
    use_timings({.stop_grace = std::chrono::duration_cast<std::chrono::milliseconds>(test_support::kEventLimit),
                 .kill_grace = 10ms});
    const test_support::ScopedEnv shell("SHELL", "/bin/sh");
    const std::uint64_t id = start({{"terminalKey", "k"}, {"cols", 80}, {"rows", 24}});
    EXPECT_EQ(write(id, "echo ready\r").value, Json(nullptr));
    ASSERT_TRUE(events->wait_for_output(id, "ready\r\n"));
    EXPECT_EQ(stop(id).value, Json(nullptr));
    ASSERT_TRUE(events->wait_for_exit(id));
    EXPECT_EQ(events->of(id).exit_code, 0U) << "a signal would have given 1";
    EXPECT_EQ(stop(id).refusal, "terminal session is no longer running: " + std::to_string(id));
}

struct StubbornCase {
    const char* what;
    bool shell;          // the default shell with a foreground program that does not read
    const char* script;  // else this program of the package; $1 is the file for its pids
};

TEST_F(Terminals, ChildrenThatIgnoreInputOrSighupAreEndedWithinTheBoundsWithTheirGrandchildren) {
    // The kill's bound is the time a killed child takes to be reaped, which a loaded machine can
    // stretch well beyond a few milliseconds.
    use_timings({.stop_grace = 50ms, .kill_grace = 1000ms});
    const test_support::ScopedEnv shell("SHELL", "/bin/sh");
    const auto pids = temp / "pids";
    const std::vector<StubbornCase> cases = {
        {"shell with a foreground job that ignores SIGHUP", true, nullptr},
        {"program that ends on SIGHUP", false, "sleep 1000 & echo $! > \"$1\"; echo ready; wait"},
        {"program that ignores SIGHUP", false, "trap '' HUP; sleep 1000 & echo $! > \"$1\"; echo ready; wait"},
    };
    for (const StubbornCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(pids);
        std::uint64_t id;
        if (c.shell) {
            id = start({{"terminalKey", "k"}, {"cols", 80}, {"rows", 24}});
            // A foreground job (a process group of its own) that ignores the exit text and SIGHUP.
            const std::string command = "sh -c 'trap \"\" HUP; sleep 1000 & echo $! > " + pids.string() +
                                        "; echo ready; wait'\r";
            EXPECT_EQ(write(id, command).value, Json(nullptr));
        } else {
            program("bin/stubborn", c.script);
            id = start_program("bin/stubborn", {pids.string()});
        }
        ASSERT_TRUE(events->wait_for_output(id, "ready\r\n")) << events->of(id).output;
        const int grandchild = pid_in(pids);
        ASSERT_GT(grandchild, 0);
        EXPECT_EQ(stop(id).value, Json(nullptr));
        ASSERT_TRUE(events->wait_for_exit(id));
        EXPECT_EQ(events->of(id).exit_code, 1U);
        EXPECT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] { return gone(grandchild); }));
    }
}

TEST_F(Terminals, TwoStopsOfOneSessionAtOnceBothSucceed) {
    program("bin/stubborn", "trap '' HUP; echo ready; while :; do sleep 0.05; done");
    use_timings({.stop_grace = 50ms, .kill_grace = 1000ms});
    const std::uint64_t id = start_program("bin/stubborn");
    ASSERT_TRUE(events->wait_for_output(id, "ready"));
    auto first = std::async(std::launch::async, [&] { return stop(id); });
    auto second = std::async(std::launch::async, [&] { return stop(id); });
    for (auto* reply : {&first, &second}) {
        const auto got = reply->get();
        // The later one may find the session removed already.
        EXPECT_TRUE(got.value == Json(nullptr) ||
                    got.refusal == "terminal session is no longer running: " + std::to_string(id))
            << got.refusal.value_or("");
    }
    ASSERT_TRUE(events->wait_for_exit(id));
}

TEST_F(Terminals, RemovalStopsTheApplicationsSessionsAndLeavesOthersRunning) {
    program("bin/wait", "echo ready; read line; echo \"read=$line\"");
    use_timings({.stop_grace = 50ms, .kill_grace = 1000ms});
    const std::vector<std::uint64_t> mine = {start_program("bin/wait"), start_program("bin/wait")};
    const std::uint64_t other = start({{"command", "bin/wait"}, {"terminalKey", "k"}, {"cols", 80}, {"rows", 24}},
                                      "app.two");
    for (auto id : mine) ASSERT_TRUE(events->wait_for_output(id, "ready"));
    ASSERT_TRUE(events->wait_for_output(other, "ready"));
    auto removal = boost::asio::co_spawn(runtime.executor(), service->stop_application_terminals("app.one"),
                                         boost::asio::use_future);
    ASSERT_EQ(removal.wait_for(test_support::kEventLimit), std::future_status::ready);
    EXPECT_TRUE(removal.get());
    for (auto id : mine) EXPECT_TRUE(events->wait_for_exit(id));
    EXPECT_EQ(write(other, "still\r", "app.two").value, Json(nullptr));
    EXPECT_TRUE(events->wait_for_output(other, "read=still"));
}

TEST_F(Terminals, AtExitEverySessionStopsAtOnceAndNoneStartsAfterwards) {
    // Each session ignores SIGHUP, so each needs the kill after the bound.
    program("bin/stubborn", "trap '' HUP; echo ready; while :; do sleep 0.05; done");
    use_timings({.stop_grace = 50ms, .kill_grace = 2000ms});
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < 12; ++i) ids.push_back(start_program("bin/stubborn"));
    for (auto id : ids) ASSERT_TRUE(events->wait_for_output(id, "ready"));
    stop_all();
    for (auto id : ids) {
        ASSERT_TRUE(events->wait_for_exit(id));
        EXPECT_EQ(events->of(id).exit_code, 1U);
    }
    EXPECT_EQ(refusal("application_terminal_start",
                      {{"applicationId", "app.one"},
                       {"request", {{"command", "bin/stubborn"}, {"terminalKey", "k"}, {"cols", 1}, {"rows", 1}}}}),
              "application is shutting down");
}

}  // namespace
}  // namespace vantrel::sdk::terminal::test

namespace vantrel::sdk::terminal::test {
namespace {

using namespace std::chrono_literals;

// The removal's stops run apart from each other: six shells busy with a job that ignores the
// hang-up each take the grace and the kill, but together, not one after the other. The kill's
// grace is the time a killed child has to be seen ended: long enough for a loaded machine.
TEST_F(Terminals, RemovalStopsTheSessionsOfAnApplicationAllAtOnce) {
    const test_support::ScopedEnv shell("SHELL", "/bin/sh");
    use_timings({.stop_grace = 1000ms, .kill_grace = 2000ms});
    std::vector<std::uint64_t> busy;
    for (int i = 0; i < 6; ++i) {
        busy.push_back(start({{"terminalKey", "busy"}, {"cols", 80}, {"rows", 24}}));
        EXPECT_EQ(write(busy.back(), "trap '' HUP; echo busy; exec sleep 1000\r").value, Json(nullptr));
    }
    for (auto id : busy) ASSERT_TRUE(events->wait_for_output(id, "busy\r\n"));
    const auto start_time = std::chrono::steady_clock::now();
    auto removal = boost::asio::co_spawn(runtime.executor(), service->stop_application_terminals("app.one"),
                                         boost::asio::use_future);
    ASSERT_EQ(removal.wait_for(test_support::kEventLimit), std::future_status::ready);
    EXPECT_TRUE(removal.get());
    // Together they take 3 s; one after the other they would take 6 x 3 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start_time, 9s);
    for (auto id : busy) EXPECT_TRUE(events->wait_for_exit(id));
}

}  // namespace
}  // namespace vantrel::sdk::terminal::test
