#include "bin/vantrel/startup/second_launches.h"

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

#include "shell/desktop/instance/single_instance.h"
#include "support/temp_dir.h"

namespace vantrel::startup {
namespace {

using namespace std::chrono_literals;
using shell::desktop::InstanceLaunch;

// Runs `context` until `done` holds, waking at least every 10 ms to look again.
template <class Done>
bool run_until(GMainContext* context, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        GSource* tick = g_timeout_source_new(10);
        g_source_set_callback(tick, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(tick, context);
        g_main_context_iteration(context, TRUE);
        g_source_destroy(tick);
        g_source_unref(tick);
    }
    return true;
}

// A second launch that reaches the running program while it still starts: the single-instance
// socket already listens, but the set-up step has not yet stored the application handle nor
// listened for links. Its links must reach set-up's listener all the same, in their order.
TEST(SecondLaunches, LinksOfALaunchDuringStartUpReachSetUpOnceItListens) {
    vantrel::testing::TempDir root("vantrel-second-launch");
    GMainContext* context = g_main_context_new();
    shell::desktop::SingleInstanceOptions options;
    options.folder = root.path() / "vantrel";
    options.context = context;

    auto deep_links = std::make_shared<shell::desktop::DeepLinks>(std::vector<std::string>{"vantrel"}, "vantrel");
    auto second_launches = std::make_shared<SecondLaunches>(deep_links);
    int launches = 0;
    {
        auto first = shell::desktop::claim_single_instance(
            {{"vantrel"}, "/"},
            [&](InstanceLaunch later) {
                ++launches;
                second_launches->on_launch(later);
            },
            options);
        ASSERT_TRUE(first && first->first());

        const InstanceLaunch later{{"vantrel", "VANTREL://one", "/a file", "vantrel://two"}, "/home/someone"};
        auto handed_over = std::async(std::launch::async, [later, options] {
            return shell::desktop::claim_single_instance(later, [](InstanceLaunch) {}, options);
        });
        ASSERT_TRUE(run_until(context, [&] { return launches == 1; }));
        auto claim = handed_over.get();
        ASSERT_TRUE(claim && !claim->first());
    }

    // Set-up: the handle exists (here none is needed), then set-up listens for links.
    std::vector<std::string> payloads;
    deep_links->listen([&](const std::string& payload) { payloads.push_back(payload); });
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0], R"(["vantrel://one","vantrel://two"])");

    // A later launch after that reaches the listener at once.
    second_launches->on_launch({{"vantrel", "vantrel://three"}, "/"});
    ASSERT_EQ(payloads.size(), 2u);
    EXPECT_EQ(payloads[1], R"(["vantrel://three"])");
    g_main_context_unref(context);
}

}  // namespace
}  // namespace vantrel::startup
