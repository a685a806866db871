// The application loop on a pseudo-terminal against the fake Ostrel server, with the event pump's
// test seam: terminal events sent by the test and a short ping period (the program's own period is
// 60 s and it offers no way to change it).
#include "api/app/app_loop.h"

#include <poll.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "api/keys/event_pump.h"
#include "api/protocol/screen_protocol.h"
#include "fakes/ostrel_server/fake_ostrel_server_process.h"
#include "runtime/runtime.h"
#include "runtime/task.h"
#include "support/temp_dir.h"
#include "terminal-client/fake_events.h"
#include "terminal-client/term/pty.h"
#include "support/event_wait.h"

namespace tuiostrel {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using term::testing::Pty;

nlohmann::json screen_reply() {
    return {{"width", 80}, {"height", 24}, {"errLin", 24}, {"csrLin", 2}, {"csrCol", 3},
            {"output", nlohmann::json::array({{{"dta", "HELLO"}, {"atr", "22"}, {"col", 5}, {"lin", 1}}})}};
}

asio::awaitable<vantrel::ErrorOr<void>> run(App* app, term::Terminal* terminal, asio::any_io_executor blocking) {
    co_return co_await run_app(app, terminal, blocking);
}
asio::awaitable<vantrel::ErrorOr<void>> exit(App* app, term::Terminal* terminal, asio::any_io_executor blocking) {
    co_return co_await exit_app(app, terminal, blocking);
}

bool eventually(const std::function<bool()>& ready) {
    auto end = std::chrono::steady_clock::now() + vantrel::test_support::kEventLimit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class RunAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = pty_.settings();
        // What the program writes to the terminal is read away, so that its writes never block.
        drain_ = std::thread([this] {
            char buffer[4096];
            while (!stop_drain_) {
                pollfd fd{pty_.master.get(), POLLIN, 0};
                if (::poll(&fd, 1, 10) > 0 && ::read(pty_.master.get(), buffer, sizeof buffer) <= 0) break;
            }
        });
    }

    void TearDown() override {
        stop_drain_ = true;
        drain_.join();
    }

    // The App as the entry assembles it, with the pump on fake events and a ping every 50 ms.
    void assemble(const std::string& url, std::chrono::nanoseconds render_period = EventPumpSettings{}.render_period) {
        auto opened = term::Terminal::open(pty_.slave.get(), pty_.slave.get());
        ASSERT_TRUE(opened);
        terminal_ = std::move(*opened);
        auto [events_tx, events_rx] = vantrel::rt::unbounded_channel<term::EventOrError>();
        events_.emplace(std::move(events_tx));
        EventPumpSettings settings;
        settings.open_events = term::testing::open_fake_events(std::move(events_rx));
        settings.ping_period = 50ms;
        settings.render_period = render_period;
        auto [sender, receiver] = vantrel::rt::unbounded_channel<AppMessage>();
        vantrel::net::ClientOptions options = http_client_options(false);
        options.environment = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
        app_.emplace(App{.url = url,
                         .client = std::make_shared<const vantrel::net::HttpClient>(options),
                         .sender = std::move(sender),
                         .receiver = std::move(receiver)});
        app_->pump_task = vantrel::rt::spawn(runtime_.executor(),
                                             event_pump(app_->sender, app_->ping_enabled, app_->stop_pump, settings));
    }

    void press(term::KeyCode code) { (void)events_->send(term::Event(term::KeyEvent{code, term::KeyModifiers{}})); }

    void press_ctrl_q() {
        term::KeyEvent ctrl_q{term::KeyCode{term::KeyCodeKind::Char, U'q', 0}, term::KeyModifiers{term::kControl}};
        (void)events_->send(term::Event(ctrl_q));
    }

    asio::any_io_executor blocking() { return asio::any_io_executor(runtime_.blocking_executor()); }

    vantrel::testing::TempDir folder_{"tuiostrel-app"};
    Pty pty_ = Pty::open(100, 30);
    termios before_{};
    std::atomic<bool> stop_drain_{false};
    std::thread drain_;
    vantrel::rt::Runtime runtime_{2};
    std::unique_ptr<term::Terminal> terminal_;
    std::optional<term::EventSender> events_;
    std::optional<App> app_;
};

TEST_F(RunAppTest, PingsOnlyAfterAnOrdinaryScreenAndCtrlQEndsWithTheCloseRequest) {
    vantrel::test_support::FakeOstrelServer server(folder_.path(), {{"session", "S-1"}, {"screens", {{{"reply", screen_reply()}}}}});
    assemble(server.origin());
    auto loop = vantrel::rt::spawn(runtime_.executor(), run(&*app_, terminal_.get(), blocking()));

    auto kinds = [&] {
        std::vector<std::string> out;
        for (auto& request : server.requests()) out.push_back(request["kind"]);
        return out;
    };
    ASSERT_TRUE(eventually([&] {
        auto seen = kinds();
        return std::count(seen.begin(), seen.end(), "ping") >= 2;
    }));
    auto seen = kinds();
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "sign-on");
    EXPECT_EQ(seen[1], "screen");  // no ping before the first screen has come back
    EXPECT_TRUE(pty_.settings().c_lflag != before_.c_lflag) << "raw mode while the session runs";

    press_ctrl_q();
    auto ended = runtime_.block_on(loop.join());
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(ended->has_value()) << ended->error().message;
    EXPECT_EQ(kinds().back(), "close");
    EXPECT_TRUE(app_->pump_task.finished());
    EXPECT_TRUE(term::testing::same_settings(pty_.settings(), before_));
}

// A screen with a three-character upper-casing field A (server text "old") that has the focus.
nlohmann::json entry_reply() {
    return nlohmann::json::parse(R"({
      "width": 80, "height": 24, "errLin": 24, "focus": 1,
      "output": [{"dta": "ENTRY", "atr": "22", "col": 30, "lin": 1}],
      "input": [{"id": "A", "dta": "old", "ffw": "0020", "atr": "24", "col": 10, "lin": 3, "len": 3}]})");
}

// On a busy machine the render clock may not tick between a key post and the keys typed while its
// reply is awaited: then no frame of the new screen has loaded its fields when the held keys are
// handled. Here the clock ticks once, at the start, and never again.
TEST_F(RunAppTest, KeysHeldDuringASlowRequestEditTheNewScreenEvenBeforeItsFirstFrame) {
    nlohmann::json script = {{"session", "S-1"},
                             {"screens",
                              {{{"reply", entry_reply()}},
                               {{"reply", entry_reply()}, {"delay_ms", 700}},
                               {{"reply", screen_reply()}}}}};
    vantrel::test_support::FakeOstrelServer server(folder_.path(), script);
    assemble(server.origin(), std::chrono::hours(1));
    auto loop = vantrel::rt::spawn(runtime_.executor(), run(&*app_, terminal_.get(), blocking()));
    auto screens = [&] {
        std::vector<nlohmann::json> out;
        for (auto& request : server.requests())
            if (request["kind"] == "screen") out.push_back(request);
        return out;
    };
    ASSERT_TRUE(eventually([&] { return screens().size() == 1; }));
    press(term::KeyCode{term::KeyCodeKind::Enter});
    ASSERT_TRUE(eventually([&] { return screens().size() == 2; }));
    // Typed while the second screen's reply is awaited.
    for (char32_t ch : {U'a', U'b', U'c'}) press(term::KeyCode{term::KeyCodeKind::Char, ch, 0});
    press(term::KeyCode{term::KeyCodeKind::F, 0, 5});
    ASSERT_TRUE(eventually([&] { return screens().size() == 3; }));
    auto posted = screens()[2];
    EXPECT_EQ(posted["form"]["key"], "F5");
    EXPECT_EQ(posted["form"].value("ses2.win.A", "(not posted)"), "ABC");
    EXPECT_EQ(posted["form"]["csrLin"], "3");

    press_ctrl_q();
    auto ended = runtime_.block_on(loop.join());
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(ended->has_value()) << ended->error().message;
}

TEST_F(RunAppTest, AFailedSignOnEndsTheLoopWithoutTheExitWhichTheCallerThenRuns) {
    assemble("http://127.0.0.1:1");
    auto ran = runtime_.block_on(run(&*app_, terminal_.get(), blocking()));
    ASSERT_FALSE(ran.has_value());
    EXPECT_FALSE(app_->stop_pump->load()) << "run_app itself does not exit";
    EXPECT_FALSE(term::testing::same_settings(pty_.settings(), before_));

    auto exited = runtime_.block_on(exit(&*app_, terminal_.get(), blocking()));
    EXPECT_TRUE(exited.has_value());
    EXPECT_TRUE(app_->stop_pump->load());
    EXPECT_TRUE(app_->pump_task.finished());
    EXPECT_TRUE(term::testing::same_settings(pty_.settings(), before_));
}

}  // namespace
}  // namespace tuiostrel
