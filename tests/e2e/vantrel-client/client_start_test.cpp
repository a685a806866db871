// vantrel-client on a private desktop: a server address with a query and a fragment is loaded,
// and a close message on the readiness socket shows the main window at once, unanswered.
#include <gtest/gtest.h>

#include "e2e/vantrel-client/client_run.h"
#include "e2e/vantrel-client/closing_ready_socket.h"
#include "e2e/vantrel-client/remote_app.h"
#include "e2e/vantrel/source_dir.h"
#include "e2e/vantrel/x_windows.h"

namespace vantrel::e2e {
namespace {

using test_support::FakeRemoteServer;

// The readiness wait's receive limit: the main window shows within it, and the
// test's bound on top.
constexpr std::chrono::seconds kReceiveLimit{10};

class ClientStart : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
        server.set_routes(remote_app_routes());
    }
    bool main_window_shown(const std::string& title) {
        return poll_until(kReceiveLimit + kEventLimit,
                          [&] { return window_viewable(title) && !window_viewable(kClientWindowTitle); });
    }
    UserFolders folders;
    FakeRemoteServer server{folders.root};
};

TEST_F(ClientStart, AServerAddressWithAQueryAndAFragmentIsLoadedAndNothingInTheFragmentRuns) {
    // No local server: the wait falls back at once. The fragment would be script if the address
    // went into the navigation script; the native load call takes it as a place in the page.
    const std::string url = server.origin() + "/app?x=1#section');fetch('/report/fragment-ran');('";
    const std::string title = "Fragment Board";
    auto client = start_client(folders, {"-s", url, "-t", title});
    ASSERT_TRUE(client);

    auto page = wait_for_request(server, "/app?x=1", "127.0.0.1");
    ASSERT_TRUE(page) << client->output() << client->error_output();
    EXPECT_EQ((*page)["target"], "/app?x=1");  // the fragment never leaves the client
    EXPECT_TRUE(main_window_shown(title)) << client->error_output();
    // The page's last report has come: its script ran to the end, and nothing else ran.
    ASSERT_TRUE(wait_for_request(server, "/report/page-interface", "127.0.0.1"));
    for (const auto& request : server.requests())
        EXPECT_FALSE(request["target"].get<std::string>().starts_with("/report/fragment-ran"));
    EXPECT_NE(client->output().find("window.location.replace('" + url + "')\n"), std::string::npos)
        << client->output();
    // A quiet start: without SPDLOG_LEVEL nothing is logged to standard error.
    EXPECT_EQ(client->error_output(), "");
}

TEST_F(ClientStart, ACloseOnTheReadinessSocketShowsTheMainWindowAtOnceWithoutACloseReply) {
    ClosingReadySocket ready;
    ASSERT_TRUE(ready.listening()) << "127.0.0.1:4875 is taken (run through ctest)";
    const std::string url = server.origin() + "/app";
    const std::string title = "Closed Board";
    auto client = start_client(folders, {"-s", url, "-t", title});
    ASSERT_TRUE(client);

    EXPECT_TRUE(main_window_shown(title)) << client->output() << client->error_output();
    EXPECT_TRUE(wait_for_request(server, "/app", "127.0.0.1"));
    EXPECT_TRUE(ready.target().starts_with("/ready")) << ready.target();
    // The client reset the connection and sent nothing after the upgrade: no close message.
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return ready.client_gone(); }));
    EXPECT_EQ(ready.bytes_after_upgrade(), "");
    // A close ends the wait without a diagnostic line: only the navigation line is written.
    EXPECT_EQ(client->output(), "window.location.replace('" + url + "')\n");
}

// Where WebKit cannot start its web processes in the sandbox (bwrap missing, or unable to make
// namespaces), the client shows no page: it says why in one line and ends with status 1.
TEST_F(ClientStart, WithoutTheWebSandboxItShowsNoPageAndSaysWhy) {
    const std::string with_file_over = (vantrel::e2e::kSource / "tests" / "e2e" / "vantrel" / "with-file-over").string();
    const auto failing = folders.root / "bwrap";
    put_file(failing, "#!/bin/sh\necho 'bwrap: No permissions to create a new namespace' >&2\nexit 1\n");
    std::filesystem::permissions(failing, std::filesystem::perms::owner_all);
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"/dev/null", "the web sandbox cannot start: /usr/bin/bwrap is missing (install bubblewrap)\n"},
        {failing.string(), "the web sandbox cannot start: bwrap: No permissions to create a new namespace\n"},
    };
    for (const auto& [over, line] : rows) {
        auto client = VantrelProcess::start(
            folders, {.args = {"/usr/bin/bwrap", over, client_path(), "-s", server.origin() + "/", "-t", "Board", "-r", "1.0.4"},
                      .program = with_file_over});
        ASSERT_TRUE(client);
        const auto status = client->wait_for_exit(kEventLimit);
        ASSERT_TRUE(status) << over << ": vantrel-client kept running";
        EXPECT_EQ(status->code, 1) << over << ": " << status->describe();
        EXPECT_EQ(client->error_output(), line) << over;
        EXPECT_FALSE(window_exists(kClientWindowTitle)) << over;
    }
}

}  // namespace
}  // namespace vantrel::e2e
