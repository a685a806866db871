// The process manager's table: ids, capacities, readiness outcomes as errors, stops
// of one child and of all children at once, and what an entry keeps after its start.
#include <gtest/gtest.h>

#include "system/supervision/process_manager.h"
#include "system/supervision_test_support.h"

namespace vantrel::system {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using testing::shell_child;

using StartResult = ProcessManagerResult<std::uint64_t>;

// Reduces a start to text, so that a scenario can return its whole course as one list of strings.
// The id is left out and has to be added separately where it matters.
std::string text_of(const StartResult& r) { return r ? "started" : format_process_manager_error(r.error()); }

// read fails at the end of stdin and the loop ends, so closing the pipe is enough to stop this
// child without waiting for the grace.
ProcessSpec waits_for_stdin_end() { return shell_child("while read line; do :; done"); }

// A child that neither stops on its stop message nor on SIGTERM.
ProcessSpec stubborn(std::chrono::milliseconds grace) {
    // An ignored signal stays ignored across exec, so the sleep ignores SIGTERM as the shell did.
    // It does not read its stdin either, so the stop message has no effect.
    auto what = shell_child("trap '' TERM; exec sleep 30");
    what.stop_message = "stop\n";
    what.stop_grace = grace;
    return what;
}

class Manager : public ::testing::Test {
protected:
    // Blocks until the scenario is done. The manager of each scenario lives inside the coroutine,
    // so every run begins with an empty table and a fresh id count.
    template <class T>
    T run(asio::awaitable<T> scenario) {
        return runtime.block_on(std::move(scenario));
    }
    testing::IgnoreSigpipe ignore_sigpipe;
    rt::Runtime runtime{2};
};

asio::awaitable<std::vector<std::string>> ids_and_capacities() {
    ProcessManager manager;
    std::vector<std::string> seen;
    // Each round sets one capacity to zero and leaves the other valid, so both are shown to be
    // checked. A refusal here takes no id: the next start still gets 1.
    for (auto [stdin_capacity, event_capacity] : {std::pair{0u, 128u}, {32u, 0u}}) {
        auto what = waits_for_stdin_end();
        what.stdin_capacity = stdin_capacity;
        what.event_capacity = event_capacity;
        auto refused = co_await start_managed_process(&manager, std::move(what), std::nullopt);
        seen.push_back(text_of(refused));
    }
    auto what = waits_for_stdin_end();
    auto first = co_await start_managed_process(&manager, std::move(what), std::nullopt);
    seen.push_back(first ? std::to_string(*first) : text_of(first));
    // This start gets as far as taking id 2 and then fails, so the following child gets 3.
    auto missing_program = ProcessSpec::for_program("/nonexistent/x");
    auto missing = co_await start_managed_process(&manager, std::move(missing_program), std::nullopt);
    seen.push_back(text_of(missing));
    what = waits_for_stdin_end();
    auto third = co_await start_managed_process(&manager, std::move(what), std::nullopt);
    seen.push_back(third ? std::to_string(*third) : text_of(third));
    // The table holds 1 and 3, hence "2": the failed start left no entry.
    seen.push_back(std::to_string(manager.processes.size()));
    co_await stop_all_managed_processes(&manager);
    seen.push_back(std::to_string(manager.processes.size()));
    // Stopping all children empties the table but does not reset the count, so this child gets 4
    // and not 1.
    what = waits_for_stdin_end();
    auto after = co_await start_managed_process(&manager, std::move(what), std::nullopt);
    seen.push_back(after ? std::to_string(*after) : text_of(after));
    co_await stop_all_managed_processes(&manager);
    co_return seen;
}

TEST_F(Manager, IdsCountFromOneAndAreNeverReused) {
    EXPECT_EQ(run(ids_and_capacities()),
              (std::vector<std::string>{"channel capacity must be greater than zero",
                                        "channel capacity must be greater than zero", "1",
                                        "No such file or directory (os error 2)", "3", "2", "0", "4"}));
}

struct ReadinessCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::string script;
    Readiness readiness;
    std::string expected;  // "started" or the error text
};

// The case is taken by value, so the coroutine owns its copy for as long as it is suspended.
asio::awaitable<std::vector<std::string>> start_then_look(ReadinessCase c) {
    ProcessManager manager;
    auto what = shell_child(c.script);
    what.readiness = c.readiness;
    // The scripts that end in sleep do not react to a stop, so each such case waits about this
    // long before the kill.
    what.stop_grace = 200ms;
    std::vector<std::string> seen;
    auto started = co_await start_managed_process(&manager, std::move(what), std::nullopt);
    seen.push_back(text_of(started));
    seen.push_back(std::to_string(manager.processes.size()));
    // A new manager gives its first child id 1, so the number can be used even when the start
    // failed and returned no id. In that case no entry exists and the stop reports "not found".
    auto stop = co_await stop_managed_process_and_wait(&manager, 1);
    seen.push_back(stop ? "stopped" : format_process_manager_error(stop.error()));
    co_await stop_all_managed_processes(&manager);
    co_return seen;
}

class ManagerReadiness : public Manager, public ::testing::WithParamInterface<ReadinessCase> {};

TEST_P(ManagerReadiness, OutcomeAndTable) {
    const auto& c = GetParam();
    // The other two values follow from the first. A started child gives "1" entry and "stopped",
    // while a failed one gives "0" entries and the "not found" text.
    const bool started = c.expected == "started";
    EXPECT_EQ(run(start_then_look(c)),
              (std::vector<std::string>{c.expected, started ? "1" : "0",
                                        started ? "stopped" : "managed process 1 was not found"}));
}

// The scripts also hold near misses. An earlier "starting" event does not count, nor does "Ready"
// with a capital, nor "ready" on stderr. In exited_first, "ready" has no line feed before the
// exit, so it does not count as a line. The carriage return in the CRLF case is ignored, and a
// default Readiness waits for nothing.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ManagerReadiness,
    ::testing::Values(
        ReadinessCase{"json_ready", R"(echo '{"event":"starting"}'; echo '{"event":"ready","port":1}'; exec sleep 30)",
                      Readiness{Readiness::JsonEvent{"ready", 10s}}, "started"},
        ReadinessCase{"line_ready_crlf", R"(printf 'loading\r\nready\r\n'; exec sleep 30)",
                      Readiness{Readiness::StdoutLine{"ready", 10s}}, "started"},
        ReadinessCase{"not_in_time", "echo '{\"event\":\"Ready\"}'; echo ready >&2; exec sleep 30",
                      Readiness{Readiness::JsonEvent{"ready", 300ms}}, "process 1 did not become ready in time"},
        ReadinessCase{"exited_first", "echo starting; printf ready; exit 2",
                      Readiness{Readiness::StdoutLine{"ready", 10s}}, "process 1 exited before becoming ready"},
        ReadinessCase{"immediate", "exec sleep 30", Readiness{}, "started"}),
    [](const auto& info) { return std::string(info.param.name); });

asio::awaitable<std::vector<std::string>> what_an_entry_keeps(Readiness readiness) {
    ProcessManager manager;
    // Far more output than the event channel holds, all of it before the ready line.
    auto what = shell_child("i=0; while [ $i -lt 300 ]; do echo line$i; i=$((i+1)); done; echo ready; "
                           "while read x; do :; done");
    // The same child is started both ways. Without a condition the start returns without waiting
    // for the output, and with the line condition it has to get past line0 to line299 first.
    what.readiness = std::move(readiness);
    auto id = co_await start_managed_process(&manager, std::move(what), std::nullopt);
    std::vector<std::string> seen{text_of(id)};
    if (id) {
        // The reference is valid only while the entry is in the table, so it is read before the
        // stop below clears it.
        const auto& entry = manager.processes.at(*id);
        seen.push_back(entry.events ? "events kept" : "no events");
        seen.push_back(std::to_string(entry.startup_events.size()));
        seen.push_back(entry.stop_signal ? "stoppable" : "not stoppable");
    }
    co_await stop_all_managed_processes(&manager);
    co_return seen;
}

TEST_F(Manager, EntryKeepsNoEventsOnceStarted) {
    // One expectation serves both starts: whichever way the child became ready, the entry drops
    // its event receiver and startup events and keeps only the means to stop it.
    const std::vector<std::string> expected{"started", "no events", "0", "stoppable"};
    EXPECT_EQ(run(what_an_entry_keeps(Readiness{})), expected);
    EXPECT_EQ(run(what_an_entry_keeps(Readiness{Readiness::StdoutLine{"ready", 10s}})), expected);
}

asio::awaitable<std::vector<std::string>> stop_an_exited_child() {
    ProcessManager manager;
    auto [tx, rx] = rt::unbounded_channel<ProcessEvent>();
    // The sender is moved on, not shared. A sender still held here would keep the channel open,
    // and the wait for its close would not end.
    std::optional<rt::Sender<ProcessEvent>> observer(std::move(tx));
    auto what = shell_child("exit 0");
    auto id = co_await start_managed_process(&manager, std::move(what), std::move(observer));
    // Wait until the observer's channel closes: the supervisor has ended.
    auto events = co_await testing::collect_until_closed(&rx);
    std::vector<std::string> seen;
    // A single stop leaves the entry in the table, so the second round finds it again and succeeds
    // as well. Only stopping all children clears it.
    for (int i = 0; i < 2; ++i) {
        auto stop = co_await stop_managed_process_and_wait(&manager, *id);
        seen.push_back(stop ? "stopped" : format_process_manager_error(stop.error()));
    }
    // The signal is used up when it is sent. Finding it still in the entry shows that the stops
    // saw the finished child and sent nothing.
    seen.push_back(manager.processes.at(*id).stop_signal ? "no stop signal sent" : "stop signal sent");
    // This manager has given out only id 1, so 42 cannot be in the table.
    auto missing = co_await stop_managed_process_and_wait(&manager, 42);
    seen.push_back(missing ? "stopped" : format_process_manager_error(missing.error()));
    co_await stop_all_managed_processes(&manager);
    co_return seen;
}

TEST_F(Manager, StoppingAnExitedChildSucceedsTwiceWithoutAStopSignal) {
    EXPECT_EQ(run(stop_an_exited_child()),
              (std::vector<std::string>{"stopped", "stopped", "no stop signal sent",
                                        "managed process 42 was not found"}));
}

// Returns only the time taken by the stop. The starts lie before the first clock reading and the
// state checks after the second.
asio::awaitable<std::chrono::steady_clock::duration> stop_three_stubborn_children(std::chrono::milliseconds grace) {
    ProcessManager manager;
    for (int i = 0; i < 3; ++i) {
        auto what = stubborn(grace);
        auto started = co_await start_managed_process(&manager, std::move(what), std::nullopt);
        EXPECT_TRUE(started) << text_of(started);
    }
    // The stop empties the table, so the shared state cells are collected first. They outlive
    // their entries and can still be asked for the final state.
    std::vector<std::shared_ptr<ProcessStateCell>> cells;
    for (auto& [id, entry] : manager.processes) cells.push_back(entry.shared_state);
    const auto before = std::chrono::steady_clock::now();
    co_await stop_all_managed_processes(&manager);
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_TRUE(manager.processes.empty());
    for (auto& cell : cells) {
        const ProcessState end = co_await cell->get();
        // An exit without a code means death by a signal, so each child was really killed and did
        // not leave early.
        EXPECT_EQ(end, testing::exited(std::nullopt));
    }
    co_return took;
}

TEST_F(Manager, StopAllStopsEveryChildInParallel) {
    // With 600 ms the stop has to take at least 600 and less than 1200 ms. One after the other,
    // three children would need 1800 ms. The lower bound shows that the grace was really waited
    // out.
    const auto grace = 600ms;
    const auto took = run(stop_three_stubborn_children(grace));
    EXPECT_GE(took, grace);
    EXPECT_LT(took, 2 * grace) << "three graces one after the other would take " << (3 * grace).count() << " ms";
}

}  // namespace
}  // namespace vantrel::system
