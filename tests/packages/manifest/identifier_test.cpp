/*
 * Tries ids on both sides of validate_identifier's rules, including the length limit, where 255
 * bytes pass and 256 fail, and checks that the error names the given kind and repeats the id
 * unchanged.
 */
#include "packages/manifest/identifier.h"

#include <vector>

#include <gtest/gtest.h>

namespace vantrel::packages {
namespace {

TEST(ValidateIdentifier, PartsOfLowerCaseLettersDigitsAndDashesUpTo255Bytes) {
    for (const std::string& id : std::vector<std::string>{"a", "0", "a-.-b", "dev.example.app", std::string(255, 'a')})
        EXPECT_TRUE(validate_identifier("application", id)) << id;
    for (const std::string& id : std::vector<std::string>{"", "Example.App", "a..b", "a.", ".a", "a_b", "a b", "é", std::string(256, 'a')}) {
        const auto result = validate_identifier("view", id);
        ASSERT_FALSE(result) << id;
        EXPECT_EQ(result.error().message, "invalid view id: " + id);
    }
}

}  // namespace
}  // namespace vantrel::packages
