// The JSON form of Config and the fallback file.
#include "api/config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "support/temp_dir.h"

namespace vantrel::client {
namespace {

struct Case {
    const char* text;
    std::optional<Config> config;  // nothing: not a valid Config
};

// url and maximized are required, while title and version fall back to empty strings when absent.
// Key order, unknown keys and whitespace around the object do not matter. A repeated key, a null
// or wrongly typed value, text after the object, or an array in its place refuses the whole text.
TEST(ParseClientConfig, AcceptsAndRefuses) {
    const Case cases[] = {
        {R"({"url":"https://a.example","maximized":false})", Config{"https://a.example", "", "", false}},
        {R"( {"maximized":true,"version":"1.0.4","title":"T","url":""} )", Config{"", "T", "1.0.4", true}},
        {R"({"url":"u","maximized":false,"extra":{"deep":[1,2]},"n":5})", Config{"u", "", "", false}},
        {"{\"url\":\"u\",\"maximized\":false}\r\n\t ", Config{"u", "", "", false}},
        {R"({"maximized":false})", std::nullopt},
        {R"({"url":"u"})", std::nullopt},
        {R"({"url":"u","url":"v","maximized":false})", std::nullopt},
        {R"({"url":5,"maximized":false})", std::nullopt},
        {R"({"url":"u","maximized":"false"})", std::nullopt},
        {R"({"url":null,"maximized":false})", std::nullopt},
        {R"({"url":"u","title":null,"maximized":false})", std::nullopt},
        {R"({"url":"u","maximized":false} x)", std::nullopt},
        {R"(["u","","",false] )", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_client_config(c.text);
        // The error is read only when parsing failed, since a successful result holds none. Once
        // both sides agree here, c.config can be dereferenced whenever parsed holds a value.
        ASSERT_EQ(parsed.has_value(), c.config.has_value()) << (parsed ? "" : parsed.error().message);
        if (parsed) EXPECT_EQ(*parsed, *c.config);
    }
}

TEST(FallbackUrl, ReadsTheFileAnewEachTime) {
    testing::TempDir resources("client-config");
    std::filesystem::create_directories(resources.path() / "bin");
    const auto file = resources.path() / "bin" / "config.json";
    // The bin folder exists but config.json does not, which gives no URL rather than an empty one.
    EXPECT_FALSE(fallback_url(resources.path()));
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next read; opening it again later truncates the file.
    std::ofstream(file) << R"({"url":"https://first.example","maximized":false,"other":1})";
    EXPECT_EQ(fallback_url(resources.path()).value_or("?"), "https://first.example");
    std::ofstream(file) << R"({"url":"","maximized":true})";
    // "?" stands for no URL, which keeps that result apart from the empty URL expected here.
    EXPECT_EQ(fallback_url(resources.path()).value_or("?"), "");
    std::ofstream(file) << R"({"url":"https://second.example"})";
    // The URL is readable, but without maximized the file is no valid Config, so nothing is taken
    // from it.
    EXPECT_FALSE(fallback_url(resources.path()));
}

}  // namespace
}  // namespace vantrel::client
