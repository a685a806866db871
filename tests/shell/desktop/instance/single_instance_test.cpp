/*
 * Exercises claim_single_instance with real Unix sockets in a temporary folder. The test's thread
 * plays the running instance by turning a private GLib context, because a hand-over is answered
 * only while that context runs. Launches that are handed over reach the recorder callback, which
 * appends them to a list under a mutex, and the tests turn the context until the expected number
 * is in. The cases go from a plain hand-over through leftovers, listener ends, a linked folder and
 * simultaneous launches to malformed messages and an instance that hangs.
 */
#include "shell/desktop/instance/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

#include "base/fs/unique_fd.h"
#include "shell/desktop/instance/launch_hand_over.h"
#include "shell/desktop/instance/private_folder.h"
#include "shell/desktop/instance/unix_socket_address.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"
#include "support/event_wait.h"

namespace vantrel::shell::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test has a folder of its own and a main context of its own, which the test's thread runs
// while the "later launches" run on other threads, as separate processes would.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the path is formed here. The folder is left uncreated, so that a claim has to make
        // it and the symbolic link test can put a link in its place.
        folder_ = root_ / "vantrel";
        context_ = g_main_context_new();
    }
    void TearDown() override {
        g_main_context_unref(context_);
    }

    // Ten seconds are ample for a hand-over that is answered; the test of the hanging instance
    // passes 200 ms so that it ends soon.
    SingleInstanceOptions options(std::chrono::milliseconds limit = 10s) const {
        SingleInstanceOptions o;
        o.folder = folder_;
        o.hand_over_time_limit = limit;
        o.context = context_;
        return o;
    }

    // The callback captures the fixture by pointer, so a listener that holds it must not outlive
    // the test.
    InstanceListener::OnLaunch recorder() {
        return [this](InstanceLaunch launch) {
            std::lock_guard lock(mutex_);
            received_.push_back(std::move(launch));
        };
    }
    // Tests read received_ directly, without the lock, only after this count has shown that the
    // launch they look at is in.
    std::size_t received_count() {
        std::lock_guard lock(mutex_);
        return received_.size();
    }

    // Runs the context until `done` holds; fails the test after a generous limit.
    template <class Done>
    void run_until(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + test_support::kEventLimit;
        while (!done()) {
            // A fatal assertion returns from this function alone, so after a timeout the calling
            // test goes on with its next statement.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "timed out";
            // Handles what is ready already without blocking, so the iteration that may sleep
            // comes second.
            g_main_context_iteration(context_, FALSE);
            // Wake at least every 10 ms to look at `done` again; events wake it sooner.
            GSource* tick = g_timeout_source_new(10);
            g_source_set_callback(tick, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
            g_source_attach(tick, context_);
            // This iteration may block. The tick bounds the sleep because `done` can turn true on
            // another thread, as when a future becomes ready, and that does not wake this context.
            g_main_context_iteration(context_, TRUE);
            // When another event ended the sleep, the tick is still attached; destroying it keeps
            // ticks from piling up round after round. Destroying one that has fired already does
            // no harm, and the unref gives back the reference from its creation.
            g_source_destroy(tick);
            g_source_unref(tick);
        }
    }

    // Claims from another thread while this thread runs the first instance's context.
    ErrorOr<SingleInstanceClaim> claim_elsewhere(const InstanceLaunch& launch) {
        auto options = this->options();
        // The task captures copies, since it runs on another thread. Its claim blocks until the
        // listener on this thread's context answers, so calling get() before running the context
        // would leave both sides waiting.
        auto future = std::async(std::launch::async, [launch, options] {
            // The callback does nothing, so whatever shows up in received_ came through the
            // listener that the test set up.
            return claim_single_instance(launch, [](InstanceLaunch) {}, options);
        });
        run_until([&] { return future.wait_for(0s) == std::future_status::ready; });
        return future.get();
    }

    vantrel::testing::TempDir root_{"vantrel-instance"};
    fs::path folder_;
    GMainContext* context_ = nullptr;
    std::mutex mutex_;
    std::vector<InstanceLaunch> received_;
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsArgumentsAndFolderToTheFirst) {
    auto first = claim_single_instance({{"vantrel"}, "/"}, recorder(), options());
    ASSERT_TRUE(first) << first.error().chain();
    ASSERT_TRUE(first->first());
    struct stat st {};
    ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: everything for
    // the owner, nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(first->listener->socket_path(), folder_ / "instance.sock");

    // One argument has a scheme and one a space; the comparison of the whole launch below shows
    // that neither is split or altered and that the sender's folder comes along.
    const InstanceLaunch second{{"vantrel", "vantrel://c2VydmVy", "/some file"}, "/home/someone"};
    auto claim = claim_elsewhere(second);
    ASSERT_TRUE(claim) << claim.error().chain();
    EXPECT_FALSE(claim->first());
    // The launch is acknowledged before the callback runs; both happen in the same turn.
    run_until([&] { return received_count() == 1; });
    EXPECT_EQ(received_.at(0), second);

    // The first instance keeps listening.
    auto third = claim_elsewhere({{"vantrel", "again"}, "/tmp"});
    ASSERT_TRUE(third);
    EXPECT_FALSE(third->first());
    run_until([&] { return received_count() == 2; });
    EXPECT_EQ(received_.at(1).args.at(1), "again");
}

TEST_F(SingleInstanceTest, LeftoversAtTheSocketPathAreReplaced) {
    ASSERT_TRUE(ensure_private_folder(folder_));
    const auto socket_path = folder_ / "instance.sock";
    {
        // The socket of an instance that has gone: bound, never listened on, closed.
        UniqueFd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
        auto address = unix_socket_address(socket_path);
        ASSERT_TRUE(address);
        ASSERT_EQ(::bind(stale.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
    }
    auto first = claim_single_instance({{"vantrel"}, "/"}, recorder(), options());
    ASSERT_TRUE(first) << first.error().chain();
    EXPECT_TRUE(first->first());
    first->listener.reset();

    // A regular file this time, so the path exists but is no socket at all.
    test_support::write_file(socket_path, "not a socket");
    auto again = claim_single_instance({{"vantrel"}, "/"}, recorder(), options());
    ASSERT_TRUE(again) << again.error().chain();
    ASSERT_TRUE(again->first());

    // Becoming first is not enough: a hand-over proves that the replaced path leads to a socket
    // that is listened on.
    auto second = claim_elsewhere({{"vantrel", "x"}, "/"});
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->first());
    run_until([&] { return received_count() == 1; });
}

TEST_F(SingleInstanceTest, AListenerThatEndsRemovesOnlyItsOwnSocket) {
    auto first = claim_single_instance({{"vantrel"}, "/"}, recorder(), options());
    ASSERT_TRUE(first && first->first());
    const auto socket_path = first->listener->socket_path();
    first->listener.reset();
    EXPECT_FALSE(fs::exists(socket_path));

    // A newer instance took the path while an older listener still lived: the old one's end
    // must not take the new socket with it.
    auto older = claim_single_instance({{"vantrel"}, "/"}, recorder(), options());
    ASSERT_TRUE(older && older->first());
    // Removes the name by hand while the older listener lives on. The next claim finds nothing at
    // the path and binds a socket of its own there, with no need for the context to run.
    ASSERT_EQ(::unlink(socket_path.c_str()), 0);
    auto newer = claim_single_instance({{"vantrel"}, "/"}, recorder(), options());
    ASSERT_TRUE(newer && newer->first());
    older->listener.reset();
    EXPECT_TRUE(fs::exists(socket_path));
    // That a file exists does not show whose it is, so a hand-over checks that the newer listener
    // can still be reached.
    auto second = claim_elsewhere({{"vantrel", "to the newer"}, "/"});
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->first());
    run_until([&] { return received_count() == 1; });
}

TEST_F(SingleInstanceTest, AHostileSymbolicLinkForTheFolderIsRefused) {
    // Someone else prepared the folder as a link into a place they can watch.
    fs::create_directory(root_ / "elsewhere");
    // The target is an ordinary folder of the same user, so being a link is all that can make the
    // claim refuse it.
    fs::create_directory_symlink(root_ / "elsewhere", folder_);
    auto claim = claim_single_instance({{"vantrel"}, "/"}, recorder(), options());
    ASSERT_FALSE(claim);
    EXPECT_NE(claim.error().message.find("is not a folder"), std::string::npos) << claim.error().message;
    EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
}

TEST_F(SingleInstanceTest, LaunchesAtTheSameMomentElectExactlyOneFirstInstance) {
    constexpr int kLaunches = 16;
    std::vector<std::future<ErrorOr<SingleInstanceClaim>>> claims;
    auto options = this->options();
    auto on_launch = recorder();
    std::latch start(kLaunches);  // all launches set off together
    for (int i = 0; i < kLaunches; ++i) {
        InstanceLaunch launch{{"vantrel", std::to_string(i)}, "/"};
        claims.push_back(std::async(std::launch::async, [launch, options, on_launch, &start] {
            // Blocks until all 16 tasks have arrived, so that the claims race each other. This
            // needs a thread for each task, which std::launch::async gives; if some waited for
            // others to finish, the latch would not reach zero.
            start.arrive_and_wait();
            return claim_single_instance(launch, on_launch, options);
        }));
    }
    run_until([&] {
        for (auto& c : claims)
            if (c.wait_for(0s) != std::future_status::ready) return false;
        return true;
    });
    int firsts = 0;
    // Each claim dies at the end of its round and would take its listener along. Moving the
    // listener here keeps it alive until the last launches have been delivered.
    std::vector<std::unique_ptr<InstanceListener>> listeners;
    for (auto& c : claims) {
        auto claim = c.get();
        ASSERT_TRUE(claim) << claim.error().chain();
        if (claim->first()) {
            ++firsts;
            listeners.push_back(std::move(claim->listener));
        }
    }
    EXPECT_EQ(firsts, 1);
    // The winner does not hand its own launch to itself, so 16 launches leave 15 records.
    run_until([&] { return received_count() == kLaunches - 1; });
}

TEST_F(SingleInstanceTest, ABadMessageIsDroppedWithoutAnswerAndTheListenerCarriesOn) {
    auto first = claim_single_instance({{"vantrel"}, "/"}, recorder(), options());
    ASSERT_TRUE(first && first->first());
    const auto socket_path = first->listener->socket_path();

    auto bad = std::async(std::launch::async, [socket_path]() -> std::string {
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        auto address = unix_socket_address(socket_path);
        // A text of its own keeps a failed connect from passing for the empty answer that the test
        // expects.
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) return "no connect";
        // Valid JSON on a full line, but with a number where the list of arguments belongs, so its
        // content is what gets it dropped.
        const std::string line = "{\"args\":42}\n";
        (void)::send(fd.get(), line.data(), line.size(), MSG_NOSIGNAL);
        char answer[16];
        const ssize_t n = ::recv(fd.get(), answer, sizeof answer, 0);  // ends when the listener closes
        // recv gives 0 when the other end closes and -1 on an error. Both become the empty string,
        // and the check keeps -1 from turning into a huge length.
        return std::string(answer, n > 0 ? static_cast<std::size_t>(n) : 0);
    });
    run_until([&] { return bad.wait_for(0s) == std::future_status::ready; });
    EXPECT_EQ(bad.get(), "");
    EXPECT_EQ(received_count(), 0u);

    auto good = claim_elsewhere({{"vantrel", "fine"}, "/"});
    ASSERT_TRUE(good);
    EXPECT_FALSE(good->first());
    run_until([&] { return received_count() == 1; });
}

TEST_F(SingleInstanceTest, AnInstanceThatNeverAnswersEndsTheHandOverWithAnError) {
    ASSERT_TRUE(ensure_private_folder(folder_));
    // A listening socket that nobody ever accepts from: a running instance that hangs.
    UniqueFd hung(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    auto address = unix_socket_address(folder_ / "instance.sock");
    ASSERT_TRUE(address);
    ASSERT_EQ(::bind(hung.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
    // The kernel completes connections up to the backlog without an accept, so the claim can
    // connect and then waits for an answer until its 200 ms are over.
    ASSERT_EQ(::listen(hung.get(), 4), 0);
    auto claim = claim_single_instance({{"vantrel"}, "/"}, recorder(), options(200ms));
    ASSERT_FALSE(claim);
    EXPECT_EQ(claim.error().message, "the running instance did not answer in time");
    // The socket of the living instance is left in place.
    EXPECT_TRUE(fs::exists(folder_ / "instance.sock"));
}

TEST(CurrentLaunch, TakesEveryArgumentAndTheWorkingFolder) {
    // There is no closing null pointer here, so the count of 3 has to end the reading.
    const char* argv[] = {"vantrel", "vantrel://x", "--flag"};
    auto launch = current_launch(3, argv);
    EXPECT_EQ(launch.args, (std::vector<std::string>{"vantrel", "vantrel://x", "--flag"}));
    EXPECT_EQ(launch.cwd, fs::current_path().string());
}

}  // namespace
}  // namespace vantrel::shell::desktop
