#include "shell/desktop/tray/nested_context.h"

#include <gtest/gtest.h>

namespace vantrel::shell::desktop {
namespace {

// What is started inside the nested context runs from the main loop, a round at a time, and an
// idle nested context lets the main loop sleep: it wakes for what is due, not over and over.
TEST(NestedContext, RunsWhatStartsInsideFromTheMainLoopThatSleepsBetween) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    int rounds = 0;
    NestedContext nested([&] { ++rounds; });
    bool ran = false;
    nested.started_here([&] {
        GSource* soon = g_timeout_source_new(0);
        g_source_set_callback(soon, [](gpointer data) {
            *static_cast<bool*>(data) = true;
            return G_SOURCE_REMOVE;
        }, &ran, nullptr);
        g_source_attach(soon, g_main_context_get_thread_default());
        g_source_unref(soon);
    });
    for (int i = 0; i < 1000 && !ran; ++i) g_main_context_iteration(nullptr, TRUE);
    ASSERT_TRUE(ran);
    EXPECT_GE(rounds, 1);

    // Nothing is due in either context until this timer: the main loop waits for it in a poll or
    // two. Before, each round changed the main loop's polls, which woke it at once, and it spun
    // through thousands of rounds in those 200 ms.
    bool due = false;
    g_timeout_add(200, [](gpointer data) {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
    }, &due);
    int iterations = 0;
    while (!due && iterations < 100000) {
        g_main_context_iteration(nullptr, TRUE);
        ++iterations;
    }
    ASSERT_TRUE(due) << "the main loop went round " << iterations << " times, and the timer never came";
    EXPECT_LE(iterations, 5);
}

}  // namespace
}  // namespace vantrel::shell::desktop
