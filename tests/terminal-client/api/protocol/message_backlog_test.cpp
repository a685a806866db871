/*
 * Checks the store that keeps messages for later and the test for a request to quit. hold() adds
 * at the end and next() takes from the front, returning an empty optional when nothing is left, so
 * looping over next() empties the store.
 */
#include "api/protocol/message_backlog.h"

#include <gtest/gtest.h>

namespace tuiostrel {
namespace {

AppKeyEvent control(char32_t ch) {
    return AppKeyEvent{.code = {.kind = AppKeyCodeKind::Char, .ch = ch}, .modifiers = {CONTROL}};
}

TEST(MessageBacklog, GivesTheHeldMessagesBackInOrder) {
    MessageBacklog backlog;
    EXPECT_TRUE(backlog.empty());
    // The repeated Render and the two inputs that differ only in letter case would expose merged
    // or reordered messages.
    const std::vector<AppMessage> held = {message::Render{}, message::Input{control(U'Q')},
                                          message::Input{control(U'q')}, message::Render{}};
    for (const auto& message : held) backlog.hold(message);
    EXPECT_FALSE(backlog.empty());

    std::vector<AppMessage> order;
    while (auto message = backlog.next()) order.push_back(std::move(*message));
    EXPECT_EQ(order, held);
    EXPECT_TRUE(backlog.empty());
}

TEST(MessageBacklog, OnlyQuitAndCtrlLowerCaseQAskToQuit) {
    EXPECT_TRUE(asks_to_quit(message::Quit{}));
    EXPECT_TRUE(asks_to_quit(message::Input{control(U'q')}));
    EXPECT_FALSE(asks_to_quit(message::Input{control(U'Q')}));  // upper-case Q is typed, not a quit
    // Without Control, a lower-case q is ordinary input.
    EXPECT_FALSE(asks_to_quit(message::Input{AppKeyEvent{.code = {.kind = AppKeyCodeKind::Char, .ch = U'q'}}}));
    EXPECT_FALSE(asks_to_quit(message::Render{}));
}

}  // namespace
}  // namespace tuiostrel
