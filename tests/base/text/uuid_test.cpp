// UUIDs: fresh version-4 values, the accepted text forms, and the reasons a text is refused.
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/text/uuid.h"

namespace vantrel {
namespace {

TEST(UuidNewV4, HasVersionFourTheRfcVariantAndTheLowerCaseForm) {
    const std::regex printed("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<Uuid> seen;
    for (int i = 0; i < 64; ++i) {
        const Uuid id = Uuid::new_v4();
        EXPECT_EQ(id.bytes()[6] >> 4, 4);
        EXPECT_EQ(id.bytes()[8] & 0xC0, 0x80);
        const std::string text = id.to_string();
        EXPECT_EQ(text.size(), 36u);
        EXPECT_TRUE(std::regex_match(text, printed)) << text;
        // The printed form reads back as the same value.
        EXPECT_EQ(Uuid::parse(text), id);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(UuidParse, AcceptsEveryStandardFormAsTheSameValue) {
    const Uuid expected({0x67, 0xe5, 0x50, 0x44, 0x10, 0xb1, 0x42, 0x6f, 0x92, 0x47, 0xbb, 0x68, 0x0e, 0x5f, 0xe0,
                         0xc8});
    for (std::string_view text : {
             "67e55044-10b1-426f-9247-bb680e5fe0c8",
             "67E55044-10B1-426F-9247-BB680E5FE0C8",
             "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
             "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8",
             "67e5504410b1426f9247bb680e5fe0c8",
             "67E5504410b1426F9247BB680e5fe0c8",
         }) {
        const auto parsed = Uuid::parse(text);
        ASSERT_TRUE(parsed) << text << ": " << parsed.error().message;
        EXPECT_EQ(*parsed, expected) << text;
        EXPECT_EQ(parsed->to_string(), "67e55044-10b1-426f-9247-bb680e5fe0c8");
    }
    EXPECT_TRUE(Uuid::parse("00000000-0000-0000-0000-000000000000")->is_nil());
}

struct Refusal {
    std::string_view text;
    std::string_view reason;  // a part of the error text
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class UuidRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(UuidRefusals, NameTheReason) {
    const auto parsed = Uuid::parse(GetParam().text);
    ASSERT_FALSE(parsed) << GetParam().text << " read as " << parsed->to_string();
    EXPECT_THAT(parsed.error().message, ::testing::HasSubstr(GetParam().reason)) << GetParam().text;
    // The reason alone: callers put their own prefix in front of it.
    EXPECT_FALSE(parsed.error().message.starts_with("UUID"));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UuidRefusals,
    ::testing::Values(
        Refusal{"nope", "invalid length"},
        Refusal{"", "invalid length"},
        Refusal{"67e5504410b1426f9247bb680e5fe0c", "invalid length"},    // 31 plain digits
        Refusal{"67e5504410b1426f9247bb680e5fe0c8a", "invalid length"},  // 33 plain digits
        Refusal{"67e55044-10b1-426f-9247-bb680e5fe0c", "invalid group length"},    // 35 characters
        Refusal{"67e55044-10b1-426f-9247-bb680e5fe0c8a", "invalid group length"},  // 37 characters
        Refusal{"67e55044-10b1-426f-9247-bb680e5fe0cg", "invalid character"},
        Refusal{"67e55044-10b1-426f-9247-bb680e5fe0cg", "found `g` at 36"},
        Refusal{"67e5504410b1426f9247bb680e5fe0cz", "invalid character"},
        Refusal{"67e55044 10b1 426f 9247 bb680e5fe0c8", "invalid character"},
        Refusal{"{67e55044-10b1-426f-9247-bb680e5fe0c8", "invalid character"},
        Refusal{"urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0cX", "invalid character"},
        Refusal{"67e5504-410b1-426f-9247-bb680e5fe0c8", "invalid group length in group 0"},
        Refusal{"67e55044-10b1-426f9-247-bb680e5fe0c8", "invalid group length in group 2"},
        Refusal{"67e55044-10b1-426f-9247bb680e5fe0c8", "invalid group count"},
        Refusal{"67e55044-10b1-426f-9247-bb68-0e5fe0c8", "invalid group"},
        Refusal{"-67e55044-10b1-426f-9247-bb680e5fe0c8", "invalid group"}));

}  // namespace
}  // namespace vantrel
