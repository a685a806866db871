/*
 * Checks how URLs of the program's own scheme are picked out of command lines and passed on. Those
 * of the process's own start are kept as launch_urls(); those of later launches go to a listener
 * as one JSON array per launch, or wait until there is a listener.
 */
#include "shell/desktop/instance/deep_links.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel::shell::desktop {
namespace {

using Args = std::vector<std::string>;

TEST(DeepLinkUrls, PicksTheSchemesUrlsInOrderWithTheSchemeInLowerCase) {
    struct Case {
        Args args;
        Args expected;
    };
    const Case cases[] = {
        {{"vantrel"}, {}},
        {{"vantrel", "vantrel://abc", "--flag", "vantrel:x$y"}, {"vantrel://abc", "vantrel:x$y"}},
        {{"VanTrel://Keep/Case/Of/Rest"}, {"vantrel://Keep/Case/Of/Rest"}},
        {{"vantrel:"}, {"vantrel:"}},
        {{"https://example.com", "vantrelx://a", "xvantrel://a", "/home/vantrel:a", "vantrel"}, {}},
        {{"mailto:vantrel:a"}, {}},
        {{"vantrel://%41"}, {"vantrel://%41"}},  // escapes are the parser's business, not ours
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deep_link_urls(c.args, "vantrel"), c.expected) << ::testing::PrintToString(c.args);
    }
}

TEST(DeepLinkPayload, IsAJsonArrayOfTheUrls) {
    const Args urls{"vantrel://a", "vantrel:\"quoted\""};
    // Compared after parsing, so the test does not depend on how the quotes are escaped.
    EXPECT_EQ(nlohmann::json::parse(deep_link_payload(urls)), nlohmann::json(urls));
    EXPECT_EQ(deep_link_payload({}), "[]");
}

TEST(DeepLinks, KeepsTheLaunchUrlsAndHandsLaterOnesToTheListener) {
    const Args own{"/usr/bin/vantrel", "vantrel://first"};
    DeepLinks links(own, "vantrel");
    EXPECT_EQ(links.launch_urls(), Args{"vantrel://first"});

    // URLs that come before there is a listener wait for it.
    EXPECT_EQ(links.open_from_args(Args{"vantrel", "VANTREL://early"}), 1u);
    std::vector<std::string> payloads;
    links.listen([&](const std::string& payload) { payloads.push_back(payload); });
    // The waiting URL is delivered inside listen() itself, with its scheme already in lower case.
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(payloads[0]), nlohmann::json(Args{"vantrel://early"}));

    // A launch without links notifies nobody; one with two sends them together.
    EXPECT_EQ(links.open_from_args(Args{"vantrel", "/some/file"}), 0u);
    EXPECT_EQ(links.open_from_args(Args{"vantrel", "vantrel://a", "vantrel://b"}), 2u);
    // Two URLs were counted but only one call was made, so the payloads grow from 1 to 2.
    ASSERT_EQ(payloads.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(payloads[1]), nlohmann::json(Args{"vantrel://a", "vantrel://b"}));
    EXPECT_EQ(links.launch_urls(), Args{"vantrel://first"});
}

}  // namespace
}  // namespace vantrel::shell::desktop
