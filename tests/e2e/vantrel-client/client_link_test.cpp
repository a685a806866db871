// A vantrel: link handed to a running vantrel starts the installed vantrel-client, which shows
// the link's server under the link's title.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/vantrel-client/client_run.h"
#include "e2e/vantrel-client/remote_app.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;

TEST(ClientLink, ARunningVantrelStartsTheRealClientForALink) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
    UserFolders folders;
    test_support::FakeRemoteServer server(folders.root);
    server.set_routes(remote_app_routes());
    const fs::path installed = folders.data / "Vantrel" / "applications" / "dev.vantrel.platform" / "bin" / "vantrel-client";
    fs::create_directories(installed.parent_path());
    fs::create_symlink(client_path(), installed);

    auto first = VantrelProcess::start(folders, {.env = fake_subsystem_env("ready")});
    ASSERT_TRUE(first);
    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kMainTitle); })) << first->error_output();

    const std::string title = "Link Board";
    auto again = VantrelProcess::start(
        folders, {.args = {"vantrel:" + server.origin() + "/app$" + title}, .env = fake_subsystem_env("ready")});
    ASSERT_TRUE(again);
    auto handed_over = again->wait_for_exit(kEventLimit);
    ASSERT_TRUE(handed_over);
    EXPECT_EQ(handed_over->code, 0) << again->error_output();

    // No local server answers here: the client shows its main window on the fallback path.
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return window_viewable(title); })) << first->error_output();
    EXPECT_TRUE(wait_for_request(server, "/app", "127.0.0.1"));

    ASSERT_TRUE(request_window_close(title));
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return !window_exists(title); }));
    first->signal(SIGTERM);
    auto stopped = first->wait_for_exit(kEventLimit);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->code, 0) << stopped->describe();
}

}  // namespace
}  // namespace vantrel::e2e
