// Page URLs of the app scheme and the asset key of a request path.
#include <gtest/gtest.h>

#include "shell/schemes/app_url.h"

namespace vantrel::shell {
namespace {

// A leading slash is optional and never doubled, and a query survives. Text that already has a
// scheme comes back unchanged, even when the scheme is not the app's own.
TEST(AppUrl, PagesBecomeAppSchemeUrlsAndUrlsStayAsTheyAre) {
    EXPECT_EQ(page_url("index.html"), "vantrel-app://localhost/index.html");
    EXPECT_EQ(page_url("/splash.html"), "vantrel-app://localhost/splash.html");
    EXPECT_EQ(page_url("index.html?applicationWindow=1"), "vantrel-app://localhost/index.html?applicationWindow=1");
    EXPECT_EQ(page_url("https://example.com/x"), "https://example.com/x");
    EXPECT_EQ(page_url("vantrel-ui://localhost/a/b.html"), "vantrel-ui://localhost/a/b.html");
}

// A key of nullopt means the path is refused, not that the asset is missing.
struct KeyCase {
    const char* path;
    std::optional<std::string> key;
};

class AssetKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AssetKey, FromRequestPath) { EXPECT_EQ(asset_key_for_path(GetParam().path), GetParam().key); }

// Query and fragment are cut and the rest is percent-decoded. "/%2e%2e/x" is refused because it
// decodes to "/../x", so the '..' check has to see decoded text. "/a..b/c" stays valid since its
// dots are only part of a segment, and letter case is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetKey,
    ::testing::Values(KeyCase{"", "/index.html"}, KeyCase{"/", "/index.html"}, KeyCase{"/?x=1", "/index.html"},
                    KeyCase{"/splash.html", "/splash.html"},
                    KeyCase{"/assets/index-BgsMpUL7.js", "/assets/index-BgsMpUL7.js"},
                    KeyCase{"/index.html?applicationWindow=1", "/index.html"},
                    KeyCase{"/index.html#top", "/index.html"}, KeyCase{"/a%20b.css", "/a b.css"},
                    KeyCase{"splash.html", "/splash.html"}, KeyCase{"/Index.HTML", "/Index.HTML"},
                    KeyCase{"/assets/../secret", std::nullopt}, KeyCase{"/%2e%2e/x", std::nullopt},
                    KeyCase{"/a%00b", std::nullopt}, KeyCase{"/a..b/c", "/a..b/c"}));

}  // namespace
}  // namespace vantrel::shell
