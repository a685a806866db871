// What the app scheme answers for the program's own pages.
#include <gtest/gtest.h>

#include <map>

#include "shell/schemes/app_scheme.h"

namespace vantrel::shell {
namespace {

// The name is compared byte for byte, so a header spelled in another case counts as absent.
// Nothing returned means no such header, which differs from a header with an empty value.
std::optional<std::string> header(const SchemeResponse& response, std::string_view name) {
    for (const auto& [n, v] : response.headers) {
        if (n == name) return v;
    }
    return std::nullopt;
}

class AppSchemeServe : public ::testing::Test {
protected:
    // std::less<> lets find() take the string_view key without building a std::string first.
    std::map<std::string, ServedAsset, std::less<>> assets{
        {"/index.html", {"<html>main</html>", "text/html"}},
        {"/assets/index-BgsMpUL7.js", {"export {}", "text/javascript"}},
    };
    std::vector<std::string> looked_up;
    // The key is recorded before the search, so misses are counted too and a test can tell "asked
    // and not found" from "never asked".
    AssetLookup lookup = [this](std::string_view key) -> std::optional<ServedAsset> {
        looked_up.emplace_back(key);
        const auto found = assets.find(key);
        if (found == assets.end()) return std::nullopt;
        return found->second;
    };

    SchemeResponse get(std::string path, std::string method = "GET") {
        SchemeRequest request;
        request.method = std::move(method);
        request.path = std::move(path);
        return serve_app_asset(lookup, request);
    }
};

TEST_F(AppSchemeServe, ServesAssetsWithTheirTypeAndCorsButNoPolicy) {
    const auto script = get("/assets/index-BgsMpUL7.js");
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.body, "export {}");
    EXPECT_EQ(script.mime_type, "text/javascript");
    EXPECT_EQ(header(script, "Access-Control-Allow-Origin"), "*");
    EXPECT_FALSE(header(script, "Content-Security-Policy"));

    // The body alone would not show which key was used; the last recorded one proves that "/"
    // became "/index.html" before the lookup.
    const auto root = get("/");
    EXPECT_EQ(root.status, 200);
    EXPECT_EQ(root.body, "<html>main</html>");
    EXPECT_EQ(looked_up.back(), "/index.html");
}

TEST_F(AppSchemeServe, MissingAndEscapingPathsAreNotFound) {
    EXPECT_EQ(get("/INDEX.html").status, 404);
    EXPECT_EQ(get("/nothing.js").status, 404);
    // Taken after two misses that may have added keys, so the comparison below covers the '..'
    // request alone.
    const auto before = looked_up.size();
    EXPECT_EQ(get("/assets/../index.html").status, 404);
    EXPECT_EQ(looked_up.size(), before) << "a path with '..' is never looked up";
}

// HEAD keeps the status of GET but drops the body, while a refused method must name the accepted
// ones in Allow.
TEST_F(AppSchemeServe, OnlyReadsAreServed) {
    const auto head = get("/index.html", "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
    const auto post = get("/index.html", "POST");
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(header(post, "Allow"), "GET, HEAD");
}

TEST(AppSchemeNoAssets, AnswersNotFound) { EXPECT_EQ(serve_app_asset(AssetLookup{}, SchemeRequest{"GET", "", "/"}).status, 404); }

}  // namespace
}  // namespace vantrel::shell
