// Running sessions: output in order and complete in chunks of at most 8192 bytes, input, size
// changes, the child's environment and folder, and the exit codes their events report.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "base/scoped_env.h"
#include <boost/asio/post.hpp>

#include "runtime/blocking.h"
#include "sdk/terminal/output_credit.h"
#include "sdk/terminal/terminal_fixture.h"

namespace vantrel::sdk::terminal::test {
namespace {

// What `seq 1 n` prints on a terminal, which turns each line end into CR LF.
std::string numbers_on_terminal(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += std::to_string(i) + "\r\n";
    return text;
}

TEST_F(Terminals, FiftyMegabytesOfOutputArriveCompleteInOrderInChunksOfAtMost8192Bytes) {
    constexpr int lines = 6'000'000;  // about 53 MB with the CRs
    program("bin/count", "exec seq 1 \"$1\"");
    const std::uint64_t id = start_program("bin/count", {std::to_string(lines)});
    ASSERT_TRUE(events->wait_for_exit(id));
    const std::string expected = numbers_on_terminal(lines);
    // The reader may still be sending what it read before the child ended.
    ASSERT_TRUE(events->wait(id, [&](const Recorded& r) { return r.output.size() >= expected.size(); }));
    const Recorded r = events->of(id);
    EXPECT_EQ(r.output.size(), expected.size());
    EXPECT_TRUE(r.output == expected) << "output differs from what the child wrote";
    EXPECT_LE(r.largest_chunk, 8192U);
    EXPECT_GE(r.data_events, expected.size() / 8192);
    EXPECT_EQ(r.exit_code, 0U);
    EXPECT_FALSE(r.malformed);
    EXPECT_EQ(r.key, "k");
    EXPECT_EQ(r.application, "app.one");
}

TEST_F(Terminals, TheDefaultShellTakesInputHasTheTerminalEnvironmentAndStartsInThePackage) {
    const test_support::ScopedEnv shell("SHELL", "/bin/sh");
    const test_support::ScopedEnv no_color("NO_COLOR", "1");
    const test_support::ScopedEnv term("TERM", "dumb");
    const std::uint64_t id = start({{"terminalKey", " key "}, {"cols", 0}, {"rows", 0}});
    ASSERT_NE(id, 0U);
    const std::string command =
        "echo \"[$TERM|$COLORTERM|${NO_COLOR-unset}|$SHELL|$(pwd)|$(stty size)|$((6*7))]\"\r";
    EXPECT_EQ(write(id, command).value, Json(nullptr));
    const std::string expected = "[xterm-256color|truecolor|unset|/bin/sh|" + package.string() + "|1 1|42]";
    EXPECT_TRUE(events->wait_for_output(id, expected)) << events->of(id).output;
    EXPECT_EQ(write(id, "").value, Json(nullptr)) << "an empty write sends nothing";
    EXPECT_EQ(write(id, "exit 3\r").value, Json(nullptr));
    ASSERT_TRUE(events->wait_for_exit(id));
    EXPECT_EQ(events->of(id).exit_code, 3U);
    EXPECT_EQ(events->of(id).key, " key ") << "the key is echoed as it came";
}

TEST_F(Terminals, AResizeReachesTheChildAndZeroMeansOne) {
    program("bin/watch-size", "trap 'echo \"size=$(stty size)\"' WINCH; echo ready; while :; do sleep 0.05; done");
    const std::uint64_t id = start_program("bin/watch-size", {}, 24, 80);
    ASSERT_TRUE(events->wait_for_output(id, "ready"));
    struct Case {
        int cols, rows;
        const char* seen;
    };
    const Case cases[] = {{132, 50, "size=50 132"}, {0, 0, "size=1 1"}};
    for (const Case& c : cases) {
        auto reply = call("application_terminal_resize",
                          {{"applicationId", "app.one"}, {"terminalId", id}, {"cols", c.cols}, {"rows", c.rows}});
        EXPECT_EQ(reply.value, Json(nullptr)) << reply.refusal.value_or("");
        EXPECT_TRUE(events->wait_for_output(id, c.seen)) << events->of(id).output;
    }
}

TEST_F(Terminals, TheExitEventCarriesTheChildsStatusOrOneWhenASignalEndedIt) {
    program("bin/end", "case \"$1\" in signal) kill -TERM $$;; *) exit \"$1\";; esac");
    struct Case {
        const char* how;
        std::uint64_t code;
    };
    const Case cases[] = {{"0", 0}, {"3", 3}, {"255", 255}, {"signal", 1}};
    for (const Case& c : cases) {
        const std::uint64_t id = start_program("bin/end", {c.how});
        ASSERT_TRUE(events->wait_for_exit(id)) << c.how;
        EXPECT_EQ(events->of(id).exit_code, c.code) << c.how;
        EXPECT_FALSE(events->of(id).malformed);
    }
}

TEST_F(Terminals, ManySessionsRunAtOnceEachWithItsOwnOutput) {
    program("bin/echo-back", "read line; echo \"got $line\"");
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < 24; ++i) ids.push_back(start_program("bin/echo-back"));
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(write(ids[i], "n" + std::to_string(i) + "\r").value, Json(nullptr));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(events->wait_for_exit(ids[i]));
        const bool answered = events->wait_for_output(ids[i], "got n" + std::to_string(i) + "\r\n");
        const Recorded r = events->of(ids[i]);
        EXPECT_TRUE(answered) << "session " << i << " ended with code "
                              << (r.exit_code ? std::to_string(*r.exit_code) : "none")
                              << (r.error ? ", error " + *r.error : "") << ", output: " << r.output;
        EXPECT_EQ(r.output.find("got n" + std::to_string(i + 1) + "\r"), std::string::npos);
    }
}

}  // namespace
}  // namespace vantrel::sdk::terminal::test

namespace vantrel::sdk::terminal::test {
namespace {

// The main window receives each payload as JSON text with the members in the order of Part
// 4.105, the output bytes written as numbers.
TEST_F(Terminals, EventsGoOutAsTextInThePartsOrder) {
    program("bin/hi", "printf 'hi'; exit 4");
    const std::uint64_t id = start_program("bin/hi");
    ASSERT_TRUE(events->wait_for_exit(id));
    ASSERT_TRUE(events->wait_for_output(id, "hi"));
    const std::string head = R"({"applicationId":"app.one","terminalId":)" + std::to_string(id) + R"(,"terminalKey":"k",)";
    const Recorded r = events->of(id);
    EXPECT_NE(std::find(r.texts.begin(), r.texts.end(), head + R"("kind":"data","data":[104,105],"code":null,"message":null})"),
              r.texts.end());
    EXPECT_NE(std::find(r.texts.begin(), r.texts.end(), head + R"("kind":"exit","data":null,"code":4,"message":null})"),
              r.texts.end());
}

// A main window that falls behind holds the child on its terminal: no more than the chunks in
// flight are read until the window takes them; then the rest comes, complete.
TEST_F(Terminals, OutputIsReadOnlyAsFastAsTheWindowTakesIt) {
    program("bin/count", "exec seq 1 \"$1\"");
    events->hold();
    const std::uint64_t id = start_program("bin/count", {"300000"});
    ASSERT_TRUE(events->wait(id, [](const Recorded& r) { return r.data_events == output_chunks_in_flight; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(events->of(id).data_events, output_chunks_in_flight) << "the reader went on without the window";
    EXPECT_FALSE(events->of(id).exit_code) << "the child ended although nobody read its output";
    events->release();
    const std::string expected = numbers_on_terminal(300000);
    ASSERT_TRUE(events->wait(id, [&](const Recorded& r) { return r.output.size() >= expected.size(); }));
    EXPECT_TRUE(events->of(id).output == expected);
}

// Input needs no thread of the blocking pool: with every one of them busy, a write still
// reaches the shell at once.
TEST_F(Terminals, InputIsWrittenWhileTheBlockingPoolIsBusy) {
    program("bin/echo-line", "read line; echo \"got:$line\"; sleep 5");
    const std::uint64_t id = start_program("bin/echo-line");
    ASSERT_NE(id, 0U);
    // Shared with the tasks: those still queued when the test ends read it after this frame is gone.
    const auto busy = std::make_shared<std::atomic<bool>>(true);
    for (int i = 0; i < 256; ++i)
        boost::asio::post(rt::blocking_executor(), [busy] {
            while (busy->load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(write(id, "ping\r").value, Json(nullptr));
    EXPECT_TRUE(events->wait_for_output(id, "got:ping")) << events->of(id).output;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    busy->store(false);
}

}  // namespace
}  // namespace vantrel::sdk::terminal::test
