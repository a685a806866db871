// Application processes through the command table: what a run refuses and in which order, the
// events of a supervised child and their order, stdin, stops (also of a child that ignores
// SIGTERM and leaves children of its own), and that only the owner reaches a process.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "sdk/command_caller.h"
#include "sdk/process/application_process_service.h"
#include "sdk/process/commands.h"
#include "sdk/recording_page_events.h"
#include "support/child_processes.h"
#include "support/event_wait.h"
#include "support/temp_dir.h"

namespace vantrel::sdk::process {
namespace {

using test::Json;
using namespace std::chrono_literals;
namespace stdfs = std::filesystem;

// Given to the service as the fixture's default grace. A child that ignores SIGTERM keeps a stop
// waiting for about this long, so a short value keeps the tests of stubborn children quick; the
// test that measures time takes a longer one.
constexpr auto stop_grace = 300ms;

// The events of one process, in the order they were emitted.
std::vector<json::Value> events_of(const std::vector<test::EmittedEvent>& all, std::uint64_t id) {
    // Events of all processes land in one recorder, whichever application started them, so the
    // tests pick theirs by id. The loop keeps the recorded order, which the checks on the first
    // and the last event depend on.
    std::vector<json::Value> events;
    for (const auto& e : all)
        if (e.name == "application://process" && e.payload["processId"] == id) events.push_back(e.payload);
    return events;
}

// Only the last event counts: output that came after the exit would make this false again, and a
// wait for the end would then run into its limit. An empty list has no last event and counts as
// still running.
bool has_ended(const std::vector<json::Value>& events) {
    return !events.empty() && (events.back()["kind"] == "exit" || events.back()["kind"] == "error");
}

// Joins the chunks of one stream, so a comparison does not depend on where the pipe split the
// output. Each number of `data` is one byte from 0 to 255; 255 becomes the char '\xff'.
std::string output_of(const std::vector<json::Value>& events, std::string_view kind) {
    std::string bytes;
    for (const auto& e : events)
        if (e["kind"] == kind)
            for (const auto& byte : e["data"]) bytes.push_back(static_cast<char>(byte.get<int>()));
    return bytes;
}

// Each test gets its own runtime, package folder, service and recorder, and the calls go through
// the command table rather than straight to the service. The recorder is shared with the caller:
// commands return at once with an id, and what the child does later is seen only in the recorded
// events.
class ProcessCommands : public ::testing::Test {
protected:
    // As the programs do: a write to a child that has gone is an error, not the end.
    static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }

    // The grace is a parameter so that a derived fixture can run the same scripts and helpers with
    // another one.
    explicit ProcessCommands(std::chrono::nanoseconds grace = stop_grace)
        : service(std::make_shared<ApplicationProcessService>(grace)) {
        // With exec the shell becomes cat, so the process the service started reads the pipe
        // itself and leaves with code 0 once its stdin ends.
        script("cat.sh", "exec cat\n");
        // The shell's printf turns \377 into the single byte 255, which is not valid UTF-8, so
        // this output survives only if it travels as bytes and not as text.
        script("exit3.sh", "printf 'hi\\377'\nprintf 'oops' >&2\nexit 3\n");
        // The shell kills itself, so there is an end by signal and no exit code to report.
        script("killed.sh", "kill -KILL $$\n");
        // These lines make 108,894 bytes, more than the 64 KiB a Linux pipe holds by default, so
        // the child can finish only if its output is read while it runs.
        script("lines.sh", "seq 1 20000\n");
        // Leaves a child of its own behind and ignores SIGTERM and the end of its stdin.
        script("stubborn.sh", "trap '' TERM\nsleep 1000 &\necho $! > \"$1\"\nwhile :; do sleep 1; done\n");
        caller.manage(service);
        // Handed over as the PageEvents interface, while the test keeps the pointer to the
        // recorder to read what was emitted.
        caller.manage(std::shared_ptr<dispatch::PageEvents>(events));
    }

    void script(const std::string& name, const std::string& body) {
        // All three applications have this folder as their package, so a script written here can
        // be run by whichever is allowed to.
        const auto file = package / name;
        // The stream is a temporary and closes at the end of the statement. That matters: Linux
        // refuses to execute a file that is still open for writing.
        std::ofstream(file) << "#!/bin/sh\n" << body;
        stdfs::permissions(file, stdfs::perms::owner_all);
    }

    test::Reply run(std::string_view application, const Json& request) {
        return caller.call("application_process_run", Json{{"applicationId", application}, {"request", request}}.dump());
    }
    // Starts a supervised process and gives back the id that its events, writes and stops go by.
    // After a refusal there is no id to return: the conversion of null to a number throws, which
    // ends the test here.
    std::uint64_t started(const Json& request, std::string_view application = "app.one") {
        auto reply = run(application, request);
        EXPECT_TRUE(reply.value) << reply.refusal.value_or("");
        EXPECT_EQ(reply.value.value_or(Json())["detached"], false);
        return reply.value.value_or(Json())["id"].get<std::uint64_t>();
    }
    test::Reply write(std::string_view application, std::uint64_t id, const Json& data) {
        return caller.call("application_process_write",
                           Json{{"applicationId", application}, {"processId", id}, {"data", data}}.dump());
    }
    test::Reply stop(std::string_view application, std::uint64_t id) {
        return caller.call("application_process_stop", Json{{"applicationId", application}, {"processId", id}}.dump());
    }
    // Blocks until the process has reported its end, or fails the test at the limit and returns
    // what came so far. The events are fetched again after the wait, so the result is a copy that
    // later emissions do not change.
    std::vector<json::Value> ended(std::uint64_t id) {
        EXPECT_TRUE(events->wait_until([&](const auto& all) { return has_ended(events_of(all, id)); })) << id;
        return events_of(events->events(), id);
    }

    // Declared first, so it is built before and destroyed after the service, the recorder and the
    // caller below.
    rt::Runtime runtime{1};
    const vantrel::testing::TempDir root{"sdk-process"};
    // Initialised from `root`, so it has to stay below it.
    const stdfs::path package = root.path();
    std::shared_ptr<ApplicationProcessService> service;
    std::shared_ptr<test::RecordingPageEvents> events = std::make_shared<test::RecordingPageEvents>();
    // The three entries differ in their permissions and not in their folders, so a refusal for
    // app.none comes from the missing process:run and not from a file that is not there.
    test::CommandCaller caller{commands(), {
        {"app.one", packages::RegisteredApplication{"One", root.path(), root.path(), {"process:run"}}},
        {"app.two", packages::RegisteredApplication{"Two", root.path(), root.path(), {"process:run"}}},
        {"app.none", packages::RegisteredApplication{"None", root.path(), root.path(), {"fs:readWrite"}}},
    }};
};

TEST_F(ProcessCommands, RunsAreRefusedInOrderArgumentsPermissionExecutableEnvironment) {
    struct Case {
        std::string application;
        Json request;
        std::string refusal;
    };
    // The length is spelled out because a plain C string would stop at the null byte and give just
    // "A", a valid name.
    const std::string nul("A\0B", 3);
    // Several rows carry two faults to show which check comes first. The first has an empty
    // variable name too, yet the permission is what it is refused for; missing.sh with the same
    // empty name is refused for the file. "HAS NUL" passes as a name despite its space, and GOOD
    // before it passes whole, so the last row fails on the value alone.
    const std::vector<Case> cases = {
        {"app.none", {{"file", "cat.sh"}, {"env", {{"", "x"}}}}, "application app.none does not have permission process:run"},
        {"app.unknown", {{"file", "cat.sh"}}, "application app.unknown does not have permission process:run"},
        {"app.one", {{"file", "missing.sh"}, {"env", {{"", "x"}}}},
         "application executable does not exist at " + (package / "missing.sh").string()},
        {"app.one", {{"file", "../cat.sh"}}, "invalid application executable path: ../cat.sh"},
        {"app.one", {{"file", "cat.sh"}, {"env", {{"", "x"}}}}, "invalid process environment variable name: "},
        {"app.one", {{"file", "cat.sh"}, {"env", {{"A=B", "x"}}}}, "invalid process environment variable name: A=B"},
        {"app.one", {{"file", "cat.sh"}, {"env", {{nul, "x"}}}}, "invalid process environment variable name: " + nul},
        {"app.one", {{"file", "cat.sh"}, {"env", {{"GOOD", "x"}, {"HAS NUL", nul}}}},
         "process environment variable HAS NUL contains a null byte"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.application, c.request).refusal, c.refusal) << c.request.dump();
    // A refused run leaves no trace on the page, not even a "running" or "error" event.
    EXPECT_TRUE(events->events().empty());
}

TEST_F(ProcessCommands, RequestsAreReadStrictlyFromObjectsOrArrays) {
    struct Case {
        std::string request;
        std::string refusal;  // the reader's text after the dispatcher's prefix
    };
    // Columns count from the start of the whole arguments text, in which 37 characters stand
    // before the request. {"args":[]} has 11, so its missing field is reported at its closing
    // brace, 37 + 11 = 48. "arguments" is a second name for "args": giving both is a duplicate in
    // either order, reported as `args`. An explicit null is not the same as a member left out.
    const std::vector<Case> cases = {
        {R"({"args":[],"file":"cat.sh","arguments":[]})", "duplicate field `args` at line 1 column 78"},
        {R"({"arguments":[],"file":"cat.sh","args":[]})", "duplicate field `args` at line 1 column 78"},
        {R"({"file":"cat.sh","args":null})", "invalid type: null, expected a sequence at line 1 column 65"},
        {R"({"file":"cat.sh","detached":null})", "invalid type: null, expected a boolean at line 1 column 69"},
        {R"({"args":[]})", "missing field `file` at line 1 column 48"},
        {R"(["cat.sh",[],{},false,1])", "invalid length 5, expected fewer elements in array at line 1 column 61"},
    };
    for (const Case& c : cases) {
        // Spliced in as text, because a JSON object built here could not hold the member order and
        // spelling that the reported columns depend on.
        const auto arguments = R"({"applicationId":"app.one","request":)" + c.request + "}";
        EXPECT_EQ(caller.call("application_process_run", arguments).refusal,
                  "invalid args `request` for command `application_process_run`: " + c.refusal)
            << c.request;
    }
    // "arguments" alone, and the array form with its trailing members left out.
    for (const char* request : {R"({"file":"cat.sh","arguments":["-u"]})", R"(["cat.sh"])"}) {
        const auto arguments = R"({"applicationId":"app.one","request":)" + std::string(request) + "}";
        auto reply = caller.call("application_process_run", arguments);
        ASSERT_TRUE(reply.value) << request << ": " << reply.refusal.value_or("");
        // Both forms start a real cat, which would go on waiting for input, so each is stopped
        // before the next.
        EXPECT_EQ(stop("app.one", (*reply.value)["id"]).value, Json(nullptr));
    }
}

TEST_F(ProcessCommands, StdinReachesTheChildAndAStopEndsItAndForgetsIt) {
    const auto first = started({{"file", "cat.sh"}});
    const auto second = started({{"file", "cat.sh"}});
    // Two runs of the same file are two processes with separate ids, so a stop of one can be told
    // from a stop of the other.
    EXPECT_NE(first, second);

    // The bytes of "hi" and a newline. The empty write after it is accepted too and adds nothing
    // to what cat echoes.
    EXPECT_EQ(write("app.one", first, Json::array({104, 105, 10})).value, Json(nullptr));
    EXPECT_EQ(write("app.one", first, Json::array()).value, Json(nullptr));
    // The write resolves without waiting for the child, so the echo has to be awaited; it may come
    // in more than one event.
    ASSERT_TRUE(events->wait_until([&](const auto& all) { return output_of(events_of(all, first), "stdout") == "hi\n"; }));
    // 256 is the first number that does not fit a byte, and it is refused while the arguments are
    // read. Column 52 is its last digit, counted with a process id of one digit; a longer id would
    // move it.
    EXPECT_EQ(write("app.one", first, Json::array({256})).refusal,
              "invalid args `data` for command `application_process_write`: invalid value: integer `256`, expected u8 at "
              "line 1 column 52");

    EXPECT_EQ(stop("app.one", first).value, Json(nullptr));
    const auto events_of_first = ended(first);
    EXPECT_EQ(events_of_first.front()["kind"], "running");
    // Code 0 shows that cat left by itself at the end of its input: a death by signal would give a
    // null code, as for killed.sh. The comparison is of the whole payload, so the members that do
    // not apply must be there as null.
    EXPECT_EQ(events_of_first.back(), (json::Value{{"applicationId", "app.one"}, {"processId", first}, {"kind", "exit"},
                                                   {"data", nullptr}, {"code", 0}, {"message", nullptr}}));
    // After the stop the id is forgotten, and the text is the one for a process the application
    // never had.
    EXPECT_EQ(stop("app.one", first).refusal, "application does not own process " + std::to_string(first));
    EXPECT_EQ(write("app.one", first, Json::array({1})).refusal,
              "application does not own process " + std::to_string(first));
    // The other process is untouched.
    EXPECT_EQ(write("app.one", second, Json::array({120})).value, Json(nullptr));
    EXPECT_EQ(stop("app.one", second).value, Json(nullptr));
}

TEST_F(ProcessCommands, OutputComesAsBytesInOrderAndTheEndComesLast) {
    std::string numbers;
    for (int i = 1; i <= 20000; ++i) numbers += std::to_string(i) + "\n";
    struct Case {
        const char* file;
        std::string out;
        std::string err;
        json::Value code;
    };
    // "hi\xff" checks a byte that is no text, the null code an end by signal, and the long list
    // that no chunk is lost or swapped.
    const std::vector<Case> cases = {
        {"exit3.sh", "hi\xff", "oops", 3},
        {"killed.sh", "", "", nullptr},
        {"lines.sh", numbers, "", 0},
    };
    for (const Case& c : cases) {
        const auto id = started({{"file", c.file}});
        const auto all = ended(id);
        // Each stream is joined by itself, so this checks the order within stdout and within
        // stderr but not between the two, which arrive over separate pipes.
        EXPECT_EQ(output_of(all, "stdout"), c.out) << c.file;
        EXPECT_EQ(output_of(all, "stderr"), c.err) << c.file;
        EXPECT_EQ(all.back()["kind"], "exit") << c.file;
        EXPECT_EQ(all.back()["code"], c.code) << c.file;
        for (const auto& e : all) {
            EXPECT_EQ(e["applicationId"], "app.one");
            // Only the two output kinds carry an array in `data`; "running" and "exit" have null
            // there.
            const bool output = e["kind"] == "stdout" || e["kind"] == "stderr";
            EXPECT_EQ(e["data"].is_array(), output) << e.dump();
            EXPECT_TRUE(e["message"].is_null()) << e.dump();
        }
        // A process that ended by itself is still its owner's until stopped.
        EXPECT_EQ(write("app.one", id, Json::array({1})).refusal, "process " + std::to_string(id) + " input has closed");
        EXPECT_EQ(stop("app.one", id).value, Json(nullptr)) << c.file;
    }
    // The events go to the page with this label alone; a broadcast would have been recorded with
    // "*".
    for (const auto& e : events->events()) EXPECT_EQ(e.target, "main");
}

TEST_F(ProcessCommands, AStopKillsAChildThatIgnoresItAndEverythingItStarted) {
    // The script gets this path as $1 and writes the pid of its background sleep into it. That
    // sleep inherits the ignored SIGTERM, so the signal that a stop sends first ends neither of
    // them.
    const auto pid_file = root / "grandchild.pid";
    const auto id = started({{"file", "stubborn.sh"}, {"args", {pid_file.string()}}});
    int grandchild = 0;
    ASSERT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] {
        // Until the script has written the file there is nothing to read and the number stays 0,
        // so the poll goes on.
        std::ifstream(pid_file) >> grandchild;
        return grandchild > 0;
    }));
    EXPECT_EQ(stop("app.one", id).value, Json(nullptr));
    const auto all = ended(id);
    // A null code means that a signal ended the shell, since its own loop never finishes.
    EXPECT_EQ(all.back()["code"], nullptr);
    const auto gone = [&] {
        for (const auto& p : test_support::running_processes())
            if (p.pid == grandchild && p.state != 'Z') return false;
        return true;
    };
    EXPECT_TRUE(test_support::poll_until(test_support::kEventLimit, gone));
}

TEST_F(ProcessCommands, OnlyTheOwnerReachesAProcess) {
    const auto id = started({{"file", "cat.sh"}});
    // Started for its id: a detached process is not supervised, and the checks below show that
    // even the application that ran it cannot write to it or stop it.
    auto detached = run("app.one", {{"file", "exit3.sh"}, {"detached", true}});
    ASSERT_TRUE(detached.value) << detached.refusal.value_or("");
    EXPECT_EQ(detached.value->begin().key(), "detached");
    EXPECT_EQ((*detached.value)["detached"], true);
    const auto os_pid = (*detached.value)["id"].get<std::uint64_t>();

    // Another application's process, an id that was not handed out and a detached one all get the
    // same text, so a refusal does not tell whether the process exists.
    for (const std::uint64_t other : {id, std::uint64_t{999}, os_pid}) {
        const auto refusal = "application does not own process " + std::to_string(other);
        const char* application = other == id ? "app.two" : "app.one";
        EXPECT_EQ(write(application, other, Json::array({1})).refusal, refusal);
        EXPECT_EQ(stop(application, other).refusal, refusal);
    }
    // The refused stop by app.two must have left the process running with its input open.
    EXPECT_EQ(write("app.one", id, Json::array({1})).value, Json(nullptr));
    EXPECT_EQ(stop("app.one", id).value, Json(nullptr));
}

TEST_F(ProcessCommands, StoppingAnApplicationStopsItsProcessesAndShutDownStopsAll) {
    const auto one = started({{"file", "cat.sh"}});
    const auto two = started({{"file", "cat.sh"}}, "app.two");
    // Runs a coroutine on the runtime and blocks the test until it is done, rethrowing what it
    // throws. The lambda's captures live in `operation`, not in the coroutine, so `operation` has
    // to outlast it; waiting in here ensures that.
    auto wait = [&](auto operation) {
        boost::asio::co_spawn(runtime.executor(), operation(), boost::asio::use_future).get();
    };
    // Starts as an error, so the check below fails unless the coroutine really assigned its
    // result.
    ErrorOr<void> stopped = make_error("not run");
    wait([&]() -> boost::asio::awaitable<void> { stopped = co_await service->stop_application("app.one"); });
    EXPECT_TRUE(stopped);
    ended(one);
    // The stop was for app.one alone, so app.two's cat must still be waiting for input.
    EXPECT_FALSE(has_ended(events_of(events->events(), two)));
    EXPECT_EQ(write("app.one", one, Json::array({1})).refusal, "application does not own process " + std::to_string(one));

    wait([&]() -> boost::asio::awaitable<void> { co_await service->shut_down(); });
    ended(two);
    EXPECT_EQ(stop("app.two", two).refusal, "application does not own process " + std::to_string(two));
    // After the shutdown a supervised run is refused, but a detached one still starts, as there is
    // nothing of it to supervise.
    EXPECT_EQ(run("app.one", {{"file", "cat.sh"}}).refusal, "application is shutting down");
    auto detached = run("app.one", {{"file", "exit3.sh"}, {"detached", true}});
    EXPECT_TRUE(detached.value) << detached.refusal.value_or("");
}

}  // namespace
}  // namespace vantrel::sdk::process

namespace vantrel::sdk::process {
namespace {

// The page receives each payload as JSON text with the members in the order of Parts 0.5 and
// 5.107, output bytes written as numbers.
TEST_F(ProcessCommands, PayloadsGoOutAsTextInThePartsOrder) {
    const auto id = started({{"file", "exit3.sh"}});
    ended(id);
    // The expected texts are compared as strings, since comparing parsed objects would not have to
    // notice a changed member order.
    const std::string head = R"({"applicationId":"app.one","processId":)" + std::to_string(id) + R"(,"kind":)";
    std::vector<std::string> texts;
    for (const auto& e : events->events())
        if (e.name == "application://process" && e.payload["processId"] == id) texts.push_back(e.text);
    // The running and output events are looked up anywhere in the list, because stdout and stderr
    // have no fixed order between them. Only the exit has a fixed place, the last.
    EXPECT_NE(std::find(texts.begin(), texts.end(), head + R"("running","data":null,"code":null,"message":null})"),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), head + R"("stdout","data":[104,105,255],"code":null,"message":null})"),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), head + R"("stderr","data":[111,111,112,115],"code":null,"message":null})"),
              texts.end());
    EXPECT_EQ(texts.back(), head + R"("exit","data":null,"code":3,"message":null})");
}

// A page that falls behind holds the child on its pipe: no more than the chunks in flight
// are read until the page takes them, and then the rest comes, complete.
TEST_F(ProcessCommands, OutputIsReadOnlyAsFastAsThePageTakesIt) {
    // About 1.3 MB, far more than a pipe holds, so the child cannot finish by leaving the unread
    // rest there.
    script("flood.sh", "seq 1 200000\n");
    // Held before the run starts, so that not even the first chunk is taken early.
    events->hold();
    const auto id = started({{"file", "flood.sh"}});
    const auto stdout_events = [&] {
        std::size_t n = 0;
        for (const auto& e : events_of(events->events(), id)) n += e["kind"] == "stdout";
        return n;
    };
    // The snapshot passed in is ignored because `stdout_events` fetches its own.
    ASSERT_TRUE(events->wait_until([&](const auto&) { return stdout_events() == output_chunks_in_flight; }));
    // Reaching the limit does not prove that the reader stopped there. The pause gives it time to
    // go on, and the count must be unchanged afterwards.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(stdout_events(), output_chunks_in_flight) << "the reader went on without the page";
    EXPECT_FALSE(has_ended(events_of(events->events(), id)));
    events->release();
    const auto all = ended(id);
    std::string expected;
    for (int i = 1; i <= 200000; ++i) expected += std::to_string(i) + "\n";
    EXPECT_EQ(output_of(all, "stdout"), expected);
}

// A grace long enough that a loaded machine (a sanitizer build with every core busy, 200 stops
// at once) cannot blur one stop and many stops one after the other: another run took 2.3 s there.
constexpr auto long_grace = 5s;
// The same scripts and applications with the long grace in place of the short one.
class ManyProcessStops : public ProcessCommands {
protected:
    ManyProcessStops() : ProcessCommands(long_grace) {}
};

// Stops wait apart from each other and hold nothing the other calls need: 200 processes that
// ignore the end of their input stop together within a few grace periods, and another
// application's run answers meanwhile.
TEST_F(ManyProcessStops, RunApartAndHoldUpNoOtherCall) {
    // Ignored signals stay ignored across exec, and sleep does not read its stdin, so neither the
    // end of input nor SIGTERM ends it. Each stop therefore has to wait out the grace before it
    // can kill.
    script("deaf.sh", "trap '' TERM HUP\nexec sleep 1000\n");
    constexpr int count = 200;
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < count; ++i) ids.push_back(started({{"file", "deaf.sh"}}));
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::future<test::Reply>> stops;
    // The async policy gives each stop a thread of its own; the default one may put the calls off
    // until `get` and so run them one after another. The id is captured by value because the loop
    // variable is gone by then.
    for (const auto id : ids) stops.push_back(std::async(std::launch::async, [&, id] { return stop("app.one", id); }));
    // A quarter of the grace, 1.25 s, puts the run in the middle of the stops, when they have
    // begun and still wait for their children.
    std::this_thread::sleep_for(long_grace / 4);
    const auto run_start = std::chrono::steady_clock::now();
    const auto other = started({{"file", "cat.sh"}}, "app.two");
    // Taken before the stops are collected, so that waiting for them does not count as part of the
    // run.
    const auto run_took = std::chrono::steady_clock::now() - run_start;
    for (auto& s : stops) EXPECT_EQ(s.get().value, Json(nullptr));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(run_took, long_grace) << "the run waited for the stops";
    // One after the other they would take count x grace (400 s).
    EXPECT_LT(took, 10 * long_grace);
    EXPECT_EQ(stop("app.two", other).value, Json(nullptr));
}

}  // namespace
}  // namespace vantrel::sdk::process
