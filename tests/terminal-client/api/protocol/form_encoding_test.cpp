/*
 * Checks form encoding: pairs join with "&", a space becomes "+" and "&" becomes "%26".
 */
#include "api/protocol/form_encoding.h"

#include <gtest/gtest.h>

namespace tuiostrel {
namespace {

TEST(FormBody, JoinsEncodedPairsAndAnEmptyFormIsAnEmptyBody) {
    EXPECT_EQ(encode_form({}), "");
    EXPECT_EQ(encode_form({{"key", "ENTER"}, {"ses2.win.F 1", "a&b"}}), "key=ENTER&ses2.win.F+1=a%26b");
}

}  // namespace
}  // namespace tuiostrel
