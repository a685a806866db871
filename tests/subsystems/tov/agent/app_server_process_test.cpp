// The agent program's process layer against the fake agent program: lines both ways, line
// framing, bad bytes, an early death, stderr floods, the stop with grandchildren, and writes to
// a child that has gone.
#include "subsystems/tov/agent/app_server_process.h"

#include <signal.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/select.h"
#include "runtime/spawn/process_test_support.h"
#include "runtime/test_support.h"
#include "subsystems/tov/agent/log_capture.h"
#include "support/temp_dir.h"

namespace vantrel::tov {
namespace {

using namespace std::chrono_literals;
using boost::system::error_code;

// What one read gave: a line, the end, or an error's text.
struct Read {
    std::string line;
    bool end = false;
    std::string error;
};

asio::awaitable<Read> read_line(AppServerProcess* process) {
    auto [ec, line] = co_await process->async_read_line(asio::as_tuple(asio::use_awaitable));
    if (ec == asio::error::eof) co_return Read{.end = true};
    if (ec) co_return Read{.error = app_server_io_error_text(ec)};
    co_return Read{.line = std::move(line)};
}

// A line that can be had without waiting, or nothing.
std::optional<Read> try_read_line(AppServerProcess* process) {
    auto read = process->try_read_line();
    if (!read) return std::nullopt;
    auto& [ec, line] = *read;
    if (ec == asio::error::eof) return Read{.end = true};
    if (ec) return Read{.error = app_server_io_error_text(ec)};
    return Read{.line = std::move(line)};
}

// Every line up to the end of the output (or the first error, as the last entry); with
// `ready_first`, the lines that can be had without waiting are taken before each wait.
asio::awaitable<std::vector<Read>> read_to_end(AppServerProcess* process, bool ready_first = false) {
    std::vector<Read> reads;
    for (;;) {
        std::optional<Read> ready;
        if (ready_first) ready = try_read_line(process);
        if (!ready) ready = co_await read_line(process);  // no co_await in a ?: with g++ 12
        Read read = std::move(*ready);
        const bool last = read.end || !read.error.empty();
        reads.push_back(std::move(read));
        if (last) co_return reads;
    }
}

class AppServerProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // As the server does: a write to a child that has gone is an error, not the end.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &saved_pipe_), 0);
    }
    void TearDown() override { ::sigaction(SIGPIPE, &saved_pipe_, nullptr); }

    // The fake agent program with `script` (a JSON text; empty for none).
    AppServerCommand command(const std::string& script = "") {
        AppServerCommand what{.program = VANTREL_FAKE_CODEX_APP_SERVER,
                              .args = {"--listen", "stdio://"},
                              .working_folder = dir.path()};
        if (!script.empty()) what.env.emplace_back("FAKE_CODEX_SCRIPT", dir.write("script.json", script).string());
        return what;
    }

    AppServerProcess start(const std::string& script = "") {
        auto process = AppServerProcess::spawn(runtime.executor(), command(script));
        if (!process) ADD_FAILURE() << process.error().chain();
        return std::move(*process);
    }

    rt::testing::Watchdog watchdog;
    vantrel::testing::TempDir dir{"vantrel-app-server"};
    rt::Runtime runtime{2};
    struct sigaction saved_pipe_ {};
};

// The answer to `message`, or the write's error.
asio::awaitable<Read> echo_then_read(AppServerProcess* process, json::Value message) {
    auto written = co_await process->write_message(message);
    if (!written) {
        Read failed;
        failed.error = written.error().message;
        co_return failed;
    }
    co_return co_await read_line(process);
}

TEST_F(AppServerProcessTest, WritesCompactSortedLinesAndReadsTheAnswers) {
    testing::LogCapture capture;
    AppServerProcess process = start();
    const auto message = json::Value::parse(R"({"method":"fake/echo","id":1,"params":{"b":1,"a":"x y"}})");
    const Read read = runtime.block_on(echo_then_read(&process, message));
    ASSERT_TRUE(read.error.empty()) << read.error;
    const auto answer = json::Value::parse(read.line);
    EXPECT_EQ(answer["id"], 1);
    EXPECT_FALSE(answer.contains("jsonrpc"));
    EXPECT_EQ(answer["result"]["line"], R"({"id":1,"method":"fake/echo","params":{"a":"x y","b":1}})");
    runtime.block_on(process.shutdown());
    EXPECT_NE(capture.text().find("TOV protocol message direction=sent peer=codex-app-server "
                                  "message_type=fake/echo message_id=1\n"),
              std::string::npos)
        << capture.text();
}

TEST_F(AppServerProcessTest, AMessageLargerThanThePipeGoesThroughWhole) {
    AppServerProcess process = start();
    const std::string big(1 << 20, 'q');
    json::Value message = {{"id", 2}, {"method", "fake/echo"}, {"params", {{"text", big}}}};
    const Read read = runtime.block_on(echo_then_read(&process, message));
    ASSERT_TRUE(read.error.empty()) << read.error;
    const auto answer = json::Value::parse(read.line);
    EXPECT_EQ(answer["result"]["params"]["text"], big);
    runtime.block_on(process.shutdown());
}

TEST_F(AppServerProcessTest, CutsTheOutputIntoLines) {
    struct Case {
        const char* name;
        std::string stdout_hex;
        std::vector<std::string> lines;
        std::string error;  // the read that ends it, when not the end of the output
    };
    const std::vector<Case> cases = {
        {"crlf ends a line, a lone cr stays", "610d0a620d630a", {"a", "b\rc"}, ""},
        {"last line without a line feed", "610a62", {"a", "b"}, ""},
        {"last line keeps its carriage return", "610a620d", {"a", "b\r"}, ""},
        {"line longer than the buffer", std::string(2 * 20000, '7') + "0a", {std::string(20000, 'w')}, ""},
        {"empty lines", "0a0d0a610a", {"", "", "a"}, ""},
        {"utf-8 line", "c3a90a", {"\xc3\xa9"}, ""},
        {"invalid utf-8", "610aff0a620a", {"a"}, "stream did not contain valid UTF-8"},
        {"nothing at all", "", {}, ""},
    };
    for (const bool ready_first : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(fmt::format("{}, {}", c.name, ready_first ? "ready lines first" : "waiting for each"));
            AppServerProcess process = start(std::string(R"({"start":[{"stdout_hex":")") + c.stdout_hex +
                                             R"("},{"exit":0}]})");
            const auto reads = runtime.block_on(read_to_end(&process, ready_first));
            std::vector<std::string> lines;
            for (std::size_t i = 0; i + 1 < reads.size(); ++i) lines.push_back(reads[i].line);
            EXPECT_EQ(lines, c.lines);
            EXPECT_EQ(reads.back().error, c.error);
            EXPECT_EQ(reads.back().end, c.error.empty());
            runtime.block_on(process.shutdown());
        }
    }
}

// Reads race a timer that is already due, as a session loop's other events do; whichever
// wins, no line may get lost.
asio::awaitable<std::vector<std::string>> read_racing_a_timer(AppServerProcess* process) {
    std::vector<std::string> lines;
    asio::steady_timer due(co_await asio::this_coro::executor);
    for (int turn = 0;; ++turn) {
        // Now and then the lines that are there are taken without a wait, as a loop may.
        if (turn % 3 == 0) {
            if (auto ready = process->try_read_line()) {
                auto& [ec, line] = *ready;
                if (ec) co_return lines;
                lines.push_back(std::move(line));
                continue;
            }
        }
        due.expires_after(0ms);
        auto r = co_await rt::select(process->async_read_line(asio::deferred), due.async_wait(asio::deferred));
        auto& read = r.get<0>();
        if (!read) continue;
        auto& [ec, line] = *read;
        if (ec) co_return lines;
        lines.push_back(std::move(line));
    }
}

TEST_F(AppServerProcessTest, AnAbandonedReadLosesNothing) {
    std::string hex;
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i) {
        const std::string line = "line " + std::to_string(i);
        expected.push_back(line);
        for (unsigned char ch : line + "\n") hex += fmt::format("{:02x}", ch);
    }
    AppServerProcess process = start(R"({"start":[{"stdout_hex":")" + hex + R"("},{"exit":0}]})");
    EXPECT_EQ(runtime.block_on(read_racing_a_timer(&process)), expected);
    runtime.block_on(process.shutdown());
}

TEST_F(AppServerProcessTest, AChildThatDiesAtStartGivesTheEndAndItsStderrGoesToTheLog) {
    testing::LogCapture capture;
    AppServerProcess process =
        start(R"({"start":[{"stderr":"error: bad config"},{"stderr":"  at line 3"},{"exit":3}]})");
    const auto reads = runtime.block_on(read_to_end(&process));
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_TRUE(reads[0].end) << reads[0].error;
    runtime.block_on(process.shutdown(60s));
    const std::string text = capture.text();
    EXPECT_NE(text.find(" WARN vantrel::tov::agent::app_server_process: codex-app-server stderr line=error: bad config\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("codex-app-server stderr line=  at line 3\n"), std::string::npos) << text;
}

TEST_F(AppServerProcessTest, StderrWithInvalidUtf8IsLoggedLossilyAndStillDrained) {
    testing::LogCapture capture;
    AppServerProcess process = start(R"({"start":[{"stderr_hex":"61ff620a"},{"stderr":"after"},{"exit":0}]})");
    (void)runtime.block_on(read_to_end(&process));
    runtime.block_on(process.shutdown(60s));
    const std::string text = capture.text();
    EXPECT_NE(text.find("codex-app-server stderr line=a\xef\xbf\xbd" "b\n"), std::string::npos) << text;
    EXPECT_NE(text.find("codex-app-server stderr line=after\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("failed reading stderr"), std::string::npos) << text;
}

// Built outside the coroutines: g++ 12 cannot hold an initializer list in a coroutine frame.
json::Value request(int id, const char* method) { return {{"id", id}, {"method", method}}; }

asio::awaitable<int> echo_many(AppServerProcess* process, int count) {
    int answered = 0;
    for (int i = 0; i < count; ++i) {
        if (!co_await process->write_message(request(i, "fake/echo"))) co_return answered;
        const Read read = co_await read_line(process);
        if (read.end || !read.error.empty()) co_return answered;
        ++answered;
    }
    (void)co_await process->write_message(request(count, "fake/quit"));
    co_return answered;
}

TEST_F(AppServerProcessTest, AStderrFloodIsDrainedWhileStdoutFlows) {
    constexpr int kNoise = 20000;
    testing::LogCapture capture;
    AppServerProcess process = start(fmt::format(
        R"({{"start":[{{"stderr_flood":{}}}],"methods":{{"fake/quit":{{"actions":[{{"exit":0}}]}}}}}})", kNoise));
    EXPECT_EQ(runtime.block_on(echo_many(&process, 300)), 300);
    // The fake ends once its whole flood is written, so the pump must have taken all of it.
    const auto reads = runtime.block_on(read_to_end(&process));
    EXPECT_TRUE(reads.back().end);
    runtime.block_on(process.shutdown(60s));
    const std::string text = capture.text();
    std::size_t noise = 0;
    for (auto at = text.find("stderr line=noise "); at != std::string::npos; at = text.find("stderr line=noise ", at + 1))
        ++noise;
    EXPECT_EQ(noise, static_cast<std::size_t>(kNoise));
}

TEST_F(AppServerProcessTest, TheStopKillsTheChildAndEverythingInItsGroup) {
    AppServerProcess process = start(R"({"start":[{"grandchild":"group"}]})");
    const Read announced = runtime.block_on(read_line(&process));
    ASSERT_TRUE(announced.error.empty() && !announced.end);
    const int grandchild = json::Value::parse(announced.line)["params"]["pid"].get<int>();
    const int child = process.pid();

    // The grandchild holds the child's stderr open: the stop returns once it is gone too.
    runtime.block_on(process.shutdown(60s));
    EXPECT_TRUE(process::testing::eventually_not_our_child(child));
    EXPECT_TRUE(process::testing::eventually_dead(grandchild));
}

TEST_F(AppServerProcessTest, TheStopWaitsForTheStderrPumpOnlySoLong) {
    AppServerProcess process = start(R"({"start":[{"grandchild":"session"}]})");
    const Read announced = runtime.block_on(read_line(&process));
    ASSERT_TRUE(announced.error.empty() && !announced.end);
    const int grandchild = json::Value::parse(announced.line)["params"]["pid"].get<int>();

    // It left the group and keeps stderr open; the stop still ends.
    runtime.block_on(process.shutdown(100ms));
    EXPECT_TRUE(process::testing::eventually_not_our_child(process.pid()));
    ::kill(grandchild, SIGKILL);
}

asio::awaitable<std::string> write_after_the_end(AppServerProcess* process) {
    const Read read = co_await read_line(process);
    if (!read.end) co_return "the output did not end";
    auto written = co_await process->write_message(request(1, "initialize"));
    co_return written ? std::string("written") : written.error().message;
}

TEST_F(AppServerProcessTest, AWriteToAChildThatHasGoneIsAnError) {
    AppServerProcess process = start(R"({"start":[{"exit":0}]})");
    // The end of its output can be seen while the exiting child still holds its stdin: the
    // kernel releases a dying process's files in no set order. Once it is a zombie it holds none.
    ASSERT_TRUE(process::testing::eventually_dead(process.pid()));
    EXPECT_EQ(runtime.block_on(write_after_the_end(&process)), "Broken pipe (os error 32)");
    runtime.block_on(process.shutdown());
}

TEST_F(AppServerProcessTest, AProgramThatCannotStartIsNamedInTheError) {
    AppServerCommand what = command();
    what.program = (dir.path() / "no-such-program").string();
    auto process = AppServerProcess::spawn(runtime.executor(), what);
    ASSERT_FALSE(process);
    EXPECT_EQ(process.error().chain(),
              "failed to spawn " + what.program + ": No such file or directory (os error 2)");
}

TEST_F(AppServerProcessTest, TheChildLeadsItsOwnGroupInTheSessionFolder) {
    AppServerProcess process = start();
    EXPECT_EQ(::getpgid(process.pid()), process.pid());
    std::error_code ec;
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(process.pid()) + "/cwd", ec), dir.path());
    runtime.block_on(process.shutdown());
}

}  // namespace
}  // namespace vantrel::tov
