// A page call is answered exactly once, from any thread, and never left hanging.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "shell/bridge/responder.h"
#include "shell/schemes/uri_scheme.h"

namespace vantrel::shell {
namespace {

TEST(Responder, FirstAnswerWinsAcrossThreads) {
    std::atomic<int> deliveries{0};
    std::atomic<int> winners{0};
    ErrorOr<nlohmann::ordered_json> delivered;
    {
        auto responder = std::make_shared<Responder>("cmd", [&](ErrorOr<nlohmann::ordered_json> answer) {
            // Only the counters are atomic. `delivered` is a plain object, so a second delivery
            // from another thread would be a data race as well as a wrong count.
            ++deliveries;
            delivered = std::move(answer);
        });
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([responder, i, &winners] {
                // Even threads answer with a value and odd ones with an error, so success and
                // failure compete for the same single answer and either may win.
                const bool won = i % 2 == 0 ? responder->answer(i) : responder->answer(make_error("no"));
                if (won) ++winners;
            });
        }
        for (auto& t : threads) t.join();
        EXPECT_TRUE(responder->answered());
    }
    // Counted after the last owner is gone: a destructor that answered again would make this 2.
    EXPECT_EQ(deliveries.load(), 1);
    EXPECT_EQ(winners.load(), 1);
}

TEST(Responder, DroppedUnansweredRejectsWithTheCommandName) {
    std::optional<ErrorOr<nlohmann::ordered_json>> delivered;
    {
        auto responder = std::make_shared<Responder>(
            "application_fs_read_text", [&](ErrorOr<nlohmann::ordered_json> a) { delivered = std::move(a); });
        // `copy` is destroyed before `responder`, so the rejection has to wait for the last owner.
        auto copy = responder;  // owners share the one answer
    }
    ASSERT_TRUE(delivered.has_value());
    // The outer optional tells whether the callback ran, the inner result whether it was given a
    // value or an error.
    ASSERT_FALSE(delivered->has_value());
    EXPECT_EQ(delivered->error().message, "command application_fs_read_text was not answered");
}

TEST(SchemeResponder, DroppedUnansweredFailsTheRequestOnce) {
    std::vector<SchemeResponse> delivered;
    {
        SchemeResponder responder([&](SchemeResponse r) { delivered.push_back(std::move(r)); });
    }
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].status, 500);

    // Now the answered case: 204 is delivered, the later 200 is dropped, and leaving the scope
    // adds no 500.
    delivered.clear();
    {
        SchemeResponder responder([&](SchemeResponse r) { delivered.push_back(std::move(r)); });
        responder.respond(SchemeResponse{204, "text/plain", {}, ""});
        responder.respond(SchemeResponse{200, "text/plain", {}, "late"});
    }
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].status, 204);
}

}  // namespace
}  // namespace vantrel::shell
