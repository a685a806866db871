// How the page is shown a stored API key: never in full.
#include <gtest/gtest.h>

#include "subsystems/tov/agent/client_messages/api_key_answers.h"

namespace vantrel::tov {
namespace {

TEST(MaskedApiKey, KeepsAtMostTheFirstThreeAndLastFourCharactersOfALongKey) {
    struct Case {
        const char* key;
        const char* masked;
    };
    const Case cases[] = {
        {"", ""},
        {"s", "\u2026"},
        {"sk-0123456789ab", "\u2026"},                // 15 characters
        {"sk-0123456789abc", "sk-\u20269abc"},  // 16 characters
        {"sk-proj-abcdefghijklmnopqrstuvwxyz", "sk-\u2026wxyz"},
        {"\u00e9\u00e9\u00e9-0123456789-\u00fc\u00fc\u00fc\u00fc", "\u00e9\u00e9\u00e9\u2026\u00fc\u00fc\u00fc\u00fc"},
    };
    for (const auto& c : cases) EXPECT_EQ(masked_api_key(c.key), c.masked) << c.key;
}

}  // namespace
}  // namespace vantrel::tov
