// How a request path of the app scheme finds a client page.
#include "main/client_pages.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "shell/schemes/app_scheme.h"

namespace vantrel::client {
namespace {

TEST(ClientPages, PathRule) {
    // std::less<> lets find() take the string_view key directly, without building a string.
    const std::map<std::string, std::string, std::less<>> files = {
        {"/splash.html", "splash"},
        {"/styles.css", "styles"},
        {"/mj-icons/fonts.css", "fonts"},
        {"/docs/index.html", "docs"},
    };
    // The lambda holds files by reference, so the map has to outlive lookup.
    const auto lookup = client_page_lookup([&files](std::string_view key) -> std::optional<shell::ServedAsset> {
        const auto found = files.find(key);
        if (found == files.end()) return std::nullopt;
        return shell::ServedAsset{found->second, "text/plain"};
    });
    struct Case {
        const char* path;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"/splash.html", 200, "splash"},
        {"styles.css?v=16", 200, "styles"},
        {"/styles.css", 200, "styles"},
        {"/mj-icons/fonts.css#x", 200, "fonts"},
        {"/splash", 200, "splash"},
        {"/docs", 200, "docs"},
        // The main window's start document has no page: the failure document, where nothing runs.
        {"/index.html", 500, "asset not found: /index.html"},
        {"", 500, "asset not found: "},
        {"/missing.js", 500, "asset not found: /missing.js"},
        {"/../splash.html", 500, "asset not found: /../splash.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        shell::SchemeRequest request;
        request.method = "GET";
        request.path = c.path;
        // client_failure_document supplies the answer for a missing page: status 500, with the
        // path as it was requested in the body.
        const auto response = shell::serve_app_asset(lookup, request, client_failure_document);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
        if (c.status == 500) EXPECT_EQ(response.mime_type, "text/plain");
    }
}

}  // namespace
}  // namespace vantrel::client
