/*
 * Draws sixteen keys and checks that each is 32 lowercase hex digits, at 4 bits a digit the full
 * 128 bits, and that the set finds no two alike.
 */
#include <gtest/gtest.h>

#include <set>

#include "shell/bridge/page_call_key.h"

namespace vantrel::shell {
namespace {

TEST(PageCallKey, IsHexOf128BitsAndDiffersEachTime) {
    std::set<std::string> keys;
    for (int i = 0; i < 16; ++i) {
        auto key = draw_page_call_key();
        ASSERT_TRUE(key) << key.error().message;
        ASSERT_EQ(key->size(), 32u);
        EXPECT_EQ(key->find_first_not_of("0123456789abcdef"), std::string::npos) << *key;
        keys.insert(*key);
    }
    EXPECT_EQ(keys.size(), 16u);
}

}  // namespace
}  // namespace vantrel::shell
