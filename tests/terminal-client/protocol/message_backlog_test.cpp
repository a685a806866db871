/*
 * Checks that waiting messages can be searched for a quit request without losing any. The backlog
 * takes what the channel holds, reports whether a quit is among it, and later hands everything
 * back in arrival order.
 */
#include "api/message_backlog.h"

#include <gtest/gtest.h>

#include "runtime/channel.h"

namespace tuiostrel {
namespace {

AppKeyEvent control(char32_t ch) {
    return AppKeyEvent{.code = {.kind = AppKeyCodeKind::Char, .ch = ch}, .modifiers = {CONTROL}};
}

TEST(MessageBacklog, SeesAQuitRequestAndGivesEverythingBackInOrder) {
    auto [sender, receiver] = vantrel::rt::unbounded_channel<AppMessage>();
    MessageBacklog backlog;
    sender.send(message::Render{});
    sender.send(message::Input{control(U'Q')});  // upper-case Q is typed, not a quit
    EXPECT_FALSE(backlog.take_waiting(receiver));
    sender.send(message::Input{control(U'q')});
    sender.send(message::Render{});
    EXPECT_TRUE(backlog.take_waiting(receiver));
    // Nothing new has arrived, so the answer comes from the messages already held. It stays true
    // until the quit request is taken out with next().
    EXPECT_TRUE(backlog.take_waiting(receiver));  // still held

    std::vector<AppMessage> order;
    while (auto message = backlog.next()) order.push_back(std::move(*message));
    EXPECT_EQ(order, (std::vector<AppMessage>{message::Render{}, message::Input{control(U'Q')},
                                              message::Input{control(U'q')}, message::Render{}}));
    EXPECT_TRUE(backlog.empty());
    EXPECT_FALSE(backlog.take_waiting(receiver));
}

// A plain q without Control is ordinary typing and must not quit.
TEST(MessageBacklog, AQuitMessageAsksToQuit) {
    EXPECT_TRUE(asks_to_quit(message::Quit{}));
    EXPECT_FALSE(asks_to_quit(message::Input{AppKeyEvent{.code = {.kind = AppKeyCodeKind::Char, .ch = U'q'}}}));
}

}  // namespace
}  // namespace tuiostrel
