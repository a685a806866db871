// An agent session for tests: its page connection on a real loopback "/agent" socket pair, its
// session folder in a temporary folder, and, when a test starts one, an agent program child (the
// fake agent program with an optional script, or any other program).
//
//   class MyTest : public agent_testing::AgentSessionFixture {};
//   TEST_F(MyTest, ...) {
//       start_fake_agent_program(R"({"start": [{"send": {"method": "x"}}]})");
//       auto line = read_agent_line();                   // what the child wrote
//       run(handle_app_server_message(session, *line));   // on the session's strand
//       EXPECT_EQ(read_page(), ...);                      // what the page received
//   }
//
// Every wait is bounded, so a missing frame or line fails the test instead of hanging it.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "runtime/oneshot.h"
#include "runtime/runtime.h"
#include "runtime/select.h"
#include "runtime/task.h"
#include "subsystems/tov/agent/agent_registry.h"
#include "subsystems/tov/agent/agent_socket_pair.h"
#include "subsystems/tov/agent/app_server_process.h"
#include "subsystems/tov/agent/session/connection.h"
#include "subsystems/tov/agent/session_record.h"
#include "support/temp_dir.h"

namespace vantrel::tov::agent_testing {

class AgentSessionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // As the server does: a write to a child that has gone is an error, not the end.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &saved_pipe_), 0);
        auto pair = runtime.block_on(connect_pair(runtime.executor()));
        ASSERT_NE(pair.server, nullptr);
        server_ = pair.server;
        page = pair.client;
        auto [tx, rx] = rt::oneshot<Shutdown>();
        shutdown_.emplace(std::move(tx));
        session.connection = std::make_unique<SessionConnection>(server_, std::move(rx));
        session.registry = &registry;
        session.session_folder = temp / "session";
        session.history_folder = session.session_folder / ".codex" / "history";
        std::filesystem::create_directories(session.history_folder);
    }

    // The child is stopped, then the page goes away first, so the session's frame reader ends by
    // itself before the runtime does.
    void TearDown() override {
        if (session.process) run(session.process->shutdown());
        if (page) runtime.block_on(drop(page));
        session.connection.reset();
        server_.reset();
        page.reset();
        ::sigaction(SIGPIPE, &saved_pipe_, nullptr);
    }

    // Starts `command` as the session's agent program.
    void start_agent_program(const AppServerCommand& command) {
        auto process = AppServerProcess::spawn(server_->get_executor(), command);
        ASSERT_TRUE(process) << process.error().chain();
        session.process.emplace(std::move(*process));
    }

    // The fake agent program, with `script` (a JSON text; empty for none) as its FAKE_CODEX_SCRIPT.
    void start_fake_agent_program(const std::string& script = "") {
        AppServerCommand command{.program = VANTREL_FAKE_CODEX_APP_SERVER,
                                 .args = {"--listen", "stdio://"},
                                 .working_folder = session.session_folder};
        if (!script.empty()) command.env.emplace_back("FAKE_CODEX_SCRIPT", temp.write("script.json", script).string());
        start_agent_program(command);
    }

    // Runs `body` on the session's strand, as the session's own task would, and waits for it.
    template <class T>
    T run(boost::asio::awaitable<T> body) {
        return runtime.block_on(join(spawn(std::move(body))));
    }

    // Starts `body` on the session's strand without waiting; join it with finish().
    template <class T>
    rt::TaskHandle<T> spawn(boost::asio::awaitable<T> body) {
        return rt::spawn_on(rt::strand_of(server_->get_executor()), std::move(body));
    }
    template <class T>
    T finish(rt::TaskHandle<T> task) {
        return runtime.block_on(join(std::move(task)));
    }

    // The next frame the page receives; nothing when the socket ended or nothing came in time.
    std::optional<std::string> read_page() { return runtime.block_on(read_frame(page)); }
    // Sends a frame from the page.
    void send_page(std::string text, bool binary = false) {
        ASSERT_TRUE(runtime.block_on(write_frame(page, std::move(text), binary)));
    }

    // The next line the agent program wrote; nothing at its end, on a read error or when nothing
    // came in time.
    std::optional<std::string> read_agent_line() {
        return run(bounded_line(&*session.process));
    }

    void signal_shutdown() {
        if (shutdown_) shutdown_->send(Shutdown{});
        shutdown_.reset();
    }

    rt::Runtime runtime{2};
    vantrel::testing::TempDir temp{"tov-agent-session"};
    // The pending logins and session folders of this test alone.
    AgentRegistry registry;
    AgentSession session;
    WsStreamPtr page;  // the page's side of the socket

private:
    template <class T>
    static boost::asio::awaitable<T> join(rt::TaskHandle<T> task) {
        auto ended = co_await task.join();
        if (!ended) {
            std::fprintf(stderr, "the session's task ended: %s\n", ended.error().description.c_str());
            std::abort();
        }
        if constexpr (std::is_void_v<T>)
            co_return;
        else
            co_return std::move(*ended);
    }

    static boost::asio::awaitable<std::optional<std::string>> bounded_line(AppServerProcess* process) {
        namespace asio = boost::asio;
        asio::steady_timer timer(co_await asio::this_coro::executor, kFrameBound);
        auto result = co_await rt::select(process->async_read_line(asio::deferred), timer.async_wait(asio::deferred));
        if (auto& read = result.template get<0>()) {
            auto& [ec, line] = *read;
            if (!ec) co_return std::move(line);
        }
        co_return std::nullopt;
    }

    WsStreamPtr server_;
    std::optional<ShutdownSender> shutdown_;
    struct sigaction saved_pipe_ {};
};

}  // namespace vantrel::tov::agent_testing
