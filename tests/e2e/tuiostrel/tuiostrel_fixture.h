// One end-to-end run of tuiostrel: a temporary home folder, the fake Ostrel server on a free port,
// and a tmux server of its own whose shell starts the program and shows its exit status.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/tuiostrel/ostrel_screens.h"
#include "e2e/tuiostrel/tmux_session.h"
#include "fakes/ostrel_server/fake_ostrel_server_process.h"
#include "support/temp_dir.h"

namespace tuiostrel::e2e {

inline constexpr int kWidth = 132;
inline constexpr int kHeight = 27;

class TuiostrelTest : public ::testing::Test {
protected:
    using Transport = vantrel::test_support::FakeOstrelServer::Transport;

    void TearDown() override {
        program_watch_.reset();
        tmux_.reset();  // ends the program (SIGHUP) before its server goes
        server_.reset();
    }

    void start_server(const nlohmann::json& script, Transport transport = Transport::http) {
        server_.emplace(home_.path(), script, transport);
    }

    // The tmux server with the shell; `env` goes into the shell's environment.
    void start_tmux(const std::vector<std::pair<std::string, std::string>>& env = {}) {
        tmux_.emplace(home_.path(), kWidth, kHeight, env);
        ASSERT_TRUE(tmux_->started()) << "tmux did not start";
    }

    // Runs the program in the shell with `arguments`, then prints its exit status. Until the
    // test waits for that status, every wait ends once the program has ended.
    void launch(const std::string& arguments, const std::string& env_prefix = "") {
        tmux_->run_line(env_prefix + VANTREL_TUIOSTREL_PATH + " " + arguments + "; echo \"status=$?\"");
        program_watch_.emplace([this] { return program_ending(); });
    }

    // Starts the server and the program against it, and waits for its first screen.
    void launch_against(const nlohmann::json& script, const std::string& first_text, const std::string& extra = "") {
        start_server(script);
        start_tmux();
        launch("-u " + server_->origin() + extra);
        ASSERT_TRUE(tmux_->wait_for_text(first_text))
            << tmux_->capture() << "alternate screen: " << tmux_->display("#{alternate_on}")
            << ", requests: " << server_->requests().size();
    }

    // The program's exit status once the shell has printed it.
    std::optional<int> wait_for_status() {
        program_watch_.reset();
        std::optional<int> status;
        static const std::regex kStatus("status=([0-9]+)");
        tmux_->wait_for([&](const std::string& pane) {
            std::smatch match;
            if (!std::regex_search(pane, match, kStatus)) return false;
            status = std::stoi(match[1]);
            return true;
        });
        return status;
    }

    std::vector<nlohmann::json> requests_of(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        for (auto& request : server_->requests())
            if (request["kind"] == kind) out.push_back(std::move(request));
        return out;
    }

    // Waits until there are `count` requests of `kind`; the last of them.
    nlohmann::json wait_for_request(const std::string& kind, std::size_t count) {
        nlohmann::json last;
        bool seen = poll_until(kEventLimit, [&] {
            auto found = requests_of(kind);
            if (found.size() < count) return false;
            last = found[count - 1];
            return true;
        });
        EXPECT_TRUE(seen) << "no " << kind << " request number " << count;
        return last;
    }

    // The terminal is back: normal screen, and the shell's prompt after the status line.
    void expect_terminal_given_back() {
        EXPECT_EQ(tmux_->display("#{alternate_on}"), "0");
        EXPECT_TRUE(tmux_->wait_for([](const std::string& pane) {
            static const std::regex kPromptAfterStatus("status=[0-9]+\\s*\\n\\$");
            return std::regex_search(pane, kPromptAfterStatus);
        })) << tmux_->capture();
    }

    // How the program ended, once the shell has printed its status and the prompt after it (what
    // it wrote to standard error stays in the pane); nothing while it runs.
    std::optional<std::string> program_ending() const {
        static const std::regex kEnded("status=([0-9]+)\\s*\\n\\$\\s*$");
        const std::string pane = tmux_->capture();
        std::smatch match;
        if (!std::regex_search(pane, match, kEnded)) return std::nullopt;
        return "tuiostrel ended: exit status: " + match[1].str() + "; the pane:\n" + pane;
    }

    vantrel::testing::TempDir home_{"tuiostrel-e2e"};
    std::optional<vantrel::test_support::FakeOstrelServer> server_;
    std::optional<TmuxSession> tmux_;
    std::optional<vantrel::test_support::ProgramWatch> program_watch_;
};

}  // namespace tuiostrel::e2e
