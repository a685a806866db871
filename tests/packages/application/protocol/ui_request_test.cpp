/*
 * Sends requests through serve_application_ui_request and checks the complete answer: status,
 * type, body and headers. serve() builds the request from a method, path, referer and host, and
 * hands it over with the registry of a fresh InstalledPackages and the small module table in
 * built_modules. The parameterized rows cover single answers, while the last test covers HTML
 * pages, whose bodies are rewritten on the way out.
 */
#include "packages/application/protocol/ui_request.h"

#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "packages/application/protocol/package_fixture.h"
#include "packages/application/protocol/view_theme.h"

namespace vantrel::packages {
namespace {

// As a referer this supplies the id for root-relative paths: "/main.js" asked from this page is
// served as main.js of "app.a".
constexpr const char* page_of_a = "vantrel-ui://app.a/app.a/index.html";

// The embedded build, without "theme.js" (a listed module the build did not produce).
std::optional<std::string> built_modules(std::string_view name) {
    // std::less<> lets find() take the string_view directly, without building a string for each
    // lookup.
    static const std::map<std::string, std::string, std::less<>> modules{
        {"fs.js", "export const fs = 1;"}, {"icons.css", ".codicon{}"}, {"codicon.ttf", "TTF"}};
    const auto found = modules.find(name);
    if (found == modules.end()) return std::nullopt;
    return found->second;
}

// A request on the host of the package "app.a" unless another host is given.
shell::SchemeResponse serve(const test::InstalledPackages& packages, std::string method, std::string path,
                            std::optional<std::string> referer = std::nullopt, std::string_view host = "app.a") {
    shell::SchemeRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.uri = "vantrel-ui://" + std::string(host) + request.path;
    if (referer) request.headers.emplace_back("Referer", *referer);
    return serve_application_ui_request({packages.registry(), built_modules}, request);
}

// Returns the first value under exactly this spelling of the name. A missing header gives nullopt,
// which differs from a header with an empty value, so a test can also require that a header is
// absent.
std::optional<std::string> header(const shell::SchemeResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers)
        if (key == name) return value;
    return std::nullopt;
}

// The host stands last and has a default, so a row names one only when the request leaves the
// package's own host. The name becomes part of the test's name and must therefore be unique and
// free of spaces and dashes.
struct RequestCase {
    const char* name;
    const char* method;
    const char* path;
    std::optional<std::string> referer;
    int status;
    const char* type;
    const char* body;
    const char* host = "app.a";
};

// Error texts and SDK scripts carry a charset; the rows for package files expect the bare
// "text/javascript". Mixing up the two would hide which branch answered.
constexpr const char* plain = "text/plain; charset=utf-8";
constexpr const char* script = "text/javascript; charset=utf-8";

class ServeApplicationUiRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(ServeApplicationUiRequest, AnswersWithStatusTypeBodyAndTheCommonHeaders) {
    // Each row gets a tree of its own, so no request can depend on what an earlier one left
    // behind.
    const test::InstalledPackages packages;
    const auto& c = GetParam();
    const auto response = serve(packages, c.method, c.path, c.referer, c.host);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.mime_type, c.type);
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(header(response, "Cache-Control"), "no-store");
    EXPECT_EQ(header(response, "X-Content-Type-Options"), "nosniff");
    // SDK modules and error texts are shared; a package's files are for its own origin only.
    const bool package_file = c.status == 200 && !std::string_view(c.path).starts_with("/sdk");
    // A served package file must lack the header altogether, while the other answers must carry
    // "*". For "link_inside" (200) the expected value is nullopt; for "link_outside" (404) and
    // "sdk_script" (200 under /sdk) it is "*". The explicit optional gives both arms of the
    // conditional a common type.
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"),
              package_file ? std::nullopt : std::optional<std::string>("*"));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ServeApplicationUiRequest,
    ::testing::Values(
        RequestCase{"post", "POST", "/app.a/main.js", {}, 405, plain, "method not allowed"},
        RequestCase{"head_of_a_file", "HEAD", "/app.a/main.js", {}, 200, "text/javascript", ""},
        RequestCase{"head_of_an_error", "HEAD", "/app.a/missing.js", {}, 404, plain, "application asset not found"},
        RequestCase{"file", "GET", "/app.a/assets/app.js", {}, 200, "text/javascript", "app"},
        RequestCase{"leading_slashes", "GET", "///app.a/assets/app.js", {}, 200, "text/javascript", "app"},
        RequestCase{"encoded_separators", "GET", "/app.a%2Fassets%2Fapp.js", {}, 200, "text/javascript", "app"},
        RequestCase{"invalid_utf8", "GET", "/app.a/%FF.js", {}, 400, plain, "invalid asset URL"},
        RequestCase{"link_inside", "GET", "/app.a/link-in.js", {}, 200, "text/javascript", "app"},
        RequestCase{"link_outside", "GET", "/app.a/link-out.js", page_of_a, 404, plain, "application asset not found"},
        RequestCase{"dot_dot", "GET", "/app.a/assets/../main.js", page_of_a, 404, plain, "application asset not found"},
        RequestCase{"encoded_dot_dot", "GET", "/app.a/assets/%2E%2E/main.js", page_of_a, 404, plain,
                    "application asset not found"},
        RequestCase{"encoded_backslash", "GET", "/app.a/assets%5Capp.js", page_of_a, 404, plain,
                    "application asset not found"},
        // A decoded NUL would cut the path short at the system ("main.js" served for it).
        RequestCase{"encoded_nul", "GET", "/app.a/main.js%00.css", page_of_a, 404, plain, "application asset not found"},
        RequestCase{"encoded_nul_from_a_page", "GET", "/main.js%00.css", page_of_a, 404, plain,
                    "application asset not found"},
        RequestCase{"encoded_nul_in_a_folder", "GET", "/app.a/assets%00/app.js", {}, 404, plain,
                    "application asset not found"},
        RequestCase{"folder", "GET", "/app.a/assets", {}, 404, plain, "application asset not found"},
        RequestCase{"unknown_application", "GET", "/app.b/main.js", {}, 404, plain, "application asset not found"},
        RequestCase{"root_relative_from_a_page", "GET", "/assets/app.js", page_of_a, 200, "text/javascript", "app"},
        RequestCase{"top_file_from_a_page", "GET", "/main.js", page_of_a, 200, "text/javascript", "main"},
        RequestCase{"referer_with_encoded_id", "GET", "/main.js", "vantrel-ui://localhost/app%2Ea/x", 200,
                    "text/javascript", "main"},
        RequestCase{"no_referer", "GET", "/assets/app.js", {}, 404, plain, "application asset not found"},
        RequestCase{"referer_without_id_folder", "GET", "/main.js", "vantrel-ui://localhost/app.a", 404, plain,
                    "application asset not found"},
        RequestCase{"referer_with_control_byte", "GET", "/main.js", "vantrel-ui://localhost/app.a/\x01", 404, plain,
                    "application asset not found"},
        RequestCase{"referer_not_a_url", "GET", "/main.js", "app.a/index.html", 404, plain,
                    "application asset not found"},
        RequestCase{"sdk_script", "GET", "/sdk/fs.js", {}, 200, script, "export const fs = 1;"},
        RequestCase{"sdk_head", "HEAD", "/sdk/fs.js", {}, 200, script, ""},
        RequestCase{"sdk_stylesheet", "GET", "/sdk/icons.css", {}, 200, "text/css; charset=utf-8", ".codicon{}"},
        RequestCase{"sdk_font", "GET", "/sdk/codicon.ttf", {}, 200, "font/ttf", "TTF"},
        RequestCase{"sdk_other_case", "GET", "/sdk/FS.js", {}, 404, plain, "application SDK module not found"},
        RequestCase{"sdk_unknown", "GET", "/sdk/x.js", {}, 404, plain, "application SDK module not found"},
        RequestCase{"sdk_nested", "GET", "/sdk/lib/fs.js", {}, 404, plain, "application SDK module not found"},
        RequestCase{"sdk_not_built", "GET", "/sdk/theme.js", {}, 404, plain, "application SDK module not found"},
        RequestCase{"sdk_encoded_slash", "GET", "/sdk%2Ffs.js", {}, 200, script, "export const fs = 1;"},
        RequestCase{"sdk_never_from_a_package", "GET", "/sdk/x.js", "vantrel-ui://localhost/sdk/index.html", 404,
                    plain, "application SDK module not found"},
        // Each package in an origin of its own: its files only on the host named after it.
        RequestCase{"file_on_the_shared_host", "GET", "/app.a/main.js", {}, 404, plain, "application asset not found",
                    "localhost"},
        RequestCase{"file_on_another_package_host", "GET", "/app.a/main.js", {}, 404, plain,
                    "application asset not found", "app.b"},
        RequestCase{"root_relative_on_another_host", "GET", "/main.js", page_of_a, 404, plain,
                    "application asset not found", "app.b"},
        RequestCase{"file_on_a_host_that_only_starts_with_it", "GET", "/app.a/main.js", {}, 404, plain,
                    "application asset not found", "app.a.evil"},
        RequestCase{"sdk_on_any_host", "GET", "/sdk/fs.js", {}, 200, script, "export const fs = 1;", "localhost"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServeApplicationUiRequestPages, HtmlIsRewrittenForTheApplicationThatServesIt) {
    const test::InstalledPackages packages;
    const std::string theme(view_theme_snippet);

    // The id comes from the path here. The theme goes directly before the closing head, and
    // "/main.js" becomes "/app.a/main.js", so the script's own request names its package.
    const auto index = serve(packages, "GET", "/app.a/index.html");
    EXPECT_EQ(index.mime_type, "text/html");
    EXPECT_EQ(index.body, "<html><head>" + theme + "</head><script src=\"/app.a/main.js\"></script></html>");

    // Here the id comes from the referer, and the rewritten value still gets it. The page has
    // neither a head nor a doctype, so the theme is placed at its very beginning.
    const auto htm = serve(packages, "GET", "/page.htm", page_of_a);
    EXPECT_EQ(htm.mime_type, "text/html");
    EXPECT_EQ(htm.body, theme + "<p><img src=\"/app.a/i.png\"></p>");

    // The invalid UTF-8 page is served byte for byte: no theme and no rewritten script, though
    // both places to change are present. The request still succeeds with 200.
    const auto latin1 = serve(packages, "GET", "/app.a/latin1.html");
    EXPECT_EQ(latin1.status, 200);
    EXPECT_EQ(latin1.body, "<p>caf\xE9</p><script src=\"/main.js\"></script></head>");
}

}  // namespace
}  // namespace vantrel::packages
