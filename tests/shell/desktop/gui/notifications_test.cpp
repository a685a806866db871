/*
 * Sends notifications through a Notifier to a fake server on the session bus, which accepts them,
 * refuses them or is absent. Outcomes come back on the notifier's thread and go into a list
 * guarded by a mutex. The server's output lines are gathered by the main loop, so the tests run
 * that loop while they poll for both.
 */
#include "shell/desktop/notifications/notifications.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_fixture.h"
#include "fake_peer.h"

namespace vantrel::shell::desktop {
namespace {

class NotificationTest : public test::DesktopTest {
protected:
    // Outcomes arrive on the notifier's thread.
    Notifier::OnSent recorder() {
        // The callback keeps a pointer to the fixture, so each notifier has to end before the
        // fixture does; the tests hold theirs as locals.
        return [this](ErrorOr<void> result) {
            std::lock_guard lock(mutex_);
            outcomes_.push_back(result ? std::string("ok") : result.error().message);
        };
    }
    // Returns a copy made under the lock, so the caller can compare it while the notifier's thread
    // goes on adding.
    std::vector<std::string> outcomes() {
        std::lock_guard lock(mutex_);
        return outcomes_;
    }
    std::mutex mutex_;
    std::vector<std::string> outcomes_;
};

TEST_F(NotificationTest, ReachesTheServerWithoutTheMainLoopWaitingForIt) {
    test::FakePeer server({VANTREL_FAKE_NOTIFICATION_SERVER});
    // Without this wait the first notification could be sent before the fake is ready to take it.
    ASSERT_TRUE(run_until([&] { return server.saw("ready"); }));
    Notifier notifier("Vantrel");
    // Sent from any thread; the call returns before the server has answered.
    std::thread other([&] { notifier.show({"Build finished", "All <b>3</b> targets", "dialog-information"}, recorder()); });
    other.join();
    notifier.show({"Second", "", ""}, recorder());
    // The outcome and the server's line travel by different routes, so having one does not mean
    // the other has arrived.
    ASSERT_TRUE(run_until([&] { return outcomes().size() == 2 && server.saw("notify Vantrel|Second"); }))
        << ::testing::PrintToString(server.lines());
    EXPECT_EQ(outcomes(), (std::vector<std::string>{"ok", "ok"}));
    EXPECT_TRUE(server.saw("notify Vantrel|Build finished|All <b>3</b> targets|dialog-information"));
    EXPECT_TRUE(server.saw("notify Vantrel|Second||"));
}

TEST_F(NotificationTest, AFailureIsReportedToTheCallerAndNotShown) {
    struct Case {
        const char* name;
        bool start_server;
    };
    for (const Case c : {Case{"refusing server", true}, Case{"no server on the bus", false}}) {
        // Leaving the loop pass destroys the server and waits for its process to end, so the
        // refusing one is gone before the case that needs none on the bus.
        std::optional<test::FakePeer> server;
        if (c.start_server) {
            server.emplace(std::vector<std::string>{VANTREL_FAKE_NOTIFICATION_SERVER, "--refuse"});
            ASSERT_TRUE(run_until([&] { return server->saw("ready"); })) << c.name;
        }
        // No lock is needed here, as no notifier exists at this point to write to the list.
        outcomes_.clear();
        {
            Notifier notifier("Vantrel");
            notifier.show({"Title", "Body", ""}, recorder());
        }  // the notifier's end waits for what was queued
        ASSERT_EQ(outcomes().size(), 1u) << c.name;
        // Only the prefix is fixed, because the reason after it comes from two different failures.
        EXPECT_TRUE(outcomes()[0].starts_with("could not show a notification: ")) << c.name << ": " << outcomes()[0];
    }
}

}  // namespace
}  // namespace vantrel::shell::desktop
