/*
 * Checks which local files a page may read through asset addresses, and with which status and
 * headers. The fixture lays out real files and symbolic links in a temporary folder; a test opens
 * folders in the shared scope with allow_directory, and get() then sends an encoded path through
 * serve_local_asset against that scope. The scope starts empty, so a folder has to be allowed
 * before a request for its files can succeed. The last test needs no files: it checks how an
 * address's host and the window's owner give the requester, the kind of name the other tests pass
 * in directly.
 */
#include "shell/schemes/asset_protocol.h"

#include <optional>

#include <gtest/gtest.h>

#include "base/text/percent_encoding.h"
#include "shell/shell_texts.h"
#include "support/temp_dir.h"

namespace vantrel::shell {
namespace {

namespace fs = std::filesystem;

// A home folder with a page folder below it, and files elsewhere that links lead to.
class AssetProtocol : public ::testing::Test {
protected:
    // The links run both ways: two inside views lead out to elsewhere, and one in elsewhere leads
    // into views. Together they show whether a file is judged by where its link stands or by where
    // it ends.
    AssetProtocol() {
        temp_.write("home/views/index.html", "<p>view</p>");
        temp_.write("home/views/deep/style.css", "p{}");
        temp_.write("home/notes.txt", "notes");
        temp_.write("elsewhere/secret.txt", "secret");
        fs::create_symlink(temp_ / "elsewhere/secret.txt", temp_ / "home/views/escape.txt");
        fs::create_symlink(temp_ / "elsewhere", temp_ / "home/views/escape-folder");
        fs::create_symlink(temp_ / "home/views/deep/style.css", temp_ / "elsewhere/into-views.css");
    }

    // Only the temporary folder is made canonical, in case it is itself reached through a link.
    // The name is appended as written, so links and '..' in it reach the code under test
    // unresolved.
    [[nodiscard]] fs::path file(const char* name) const { return fs::canonical(temp_.path()) / name; }

    // The address a page uses: the absolute path as one encoded component.
    SchemeResponse get(const fs::path& path, std::string method = "GET", std::string_view requester = {}) const {
        SchemeRequest request;
        request.method = std::move(method);
        // The slashes of the path are encoded too: /tmp/a.html is sent as /%2Ftmp%2Fa.html.
        request.path = "/" + text::percent_encode_component(path.string());
        return serve_local_asset(scope_, request, requester);
    }

    testing::TempDir temp_{"vantrel-asset-protocol"};
    // Must stay below temp_: members are initialised in the order they are declared, and this one
    // reads temp_ for the home folder.
    AssetProtocolScope scope_{temp_ / "home"};
};

std::optional<std::string> response_header(const SchemeResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers)
        if (key == name) return value;
    return std::nullopt;
}

TEST_F(AssetProtocol, ScopeStartsEmptyAndNeverTakesTheRootOrTheHomeFolder) {
    EXPECT_EQ(get(file("home/views/index.html")).status, 404);

    auto root = scope_.allow_directory("/");
    ASSERT_FALSE(root);
    EXPECT_EQ(root.error().message, texts::asset_scope_refuses_root);
    // "home/views/.." is the home folder under another spelling, so the refusal has to compare
    // resolved paths; the message names the resolved one.
    auto home = scope_.allow_directory(temp_ / "home/views/..");
    ASSERT_FALSE(home);
    EXPECT_EQ(home.error().message, texts::asset_scope_refuses_home(file("home").string()));
    auto missing = scope_.allow_directory(temp_ / "nowhere");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message,
              texts::asset_folder_unresolved((temp_ / "nowhere").string(), "No such file or directory (os error 2)"));
    // None of the three failed calls may have left an allowance behind, least of all one for the
    // home folder, which would make this file readable.
    EXPECT_EQ(get(file("home/notes.txt")).status, 404);
}

TEST_F(AssetProtocol, ServesFilesBelowAllowedFoldersOnly) {
    ASSERT_TRUE(scope_.allow_directory(temp_ / "home/views"));
    struct Case {
        fs::path path;
        int status;
        const char* type;
        const char* body;
    };
    // The target decides: into-views.css stands outside the allowed folder but ends at
    // deep/style.css, so it is served, while escape.txt stands inside and ends outside. A folder,
    // a missing file and a relative path get the same 404 and body as a forbidden file, so the
    // answer does not tell them apart.
    const Case cases[] = {
        {file("home/views/index.html"), 200, "text/html", "<p>view</p>"},
        {file("home/views/deep/style.css"), 200, "text/css", "p{}"},
        {file("elsewhere/into-views.css"), 200, "text/css", "p{}"},  // a link into the scope
        {file("home/views/../notes.txt"), 404, "text/plain; charset=utf-8", "asset not found"},
        {file("home/notes.txt"), 404, "text/plain; charset=utf-8", "asset not found"},
        {file("home/views/escape.txt"), 404, "text/plain; charset=utf-8", "asset not found"},
        {file("home/views/escape-folder/secret.txt"), 404, "text/plain; charset=utf-8", "asset not found"},
        {file("home/views"), 404, "text/plain; charset=utf-8", "asset not found"},
        {file("home/views/missing.html"), 404, "text/plain; charset=utf-8", "asset not found"},
        {"views/index.html", 404, "text/plain; charset=utf-8", "asset not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto response = get(c.path);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.mime_type, c.type);
        EXPECT_EQ(response.body, c.body);
        // These three headers are expected on the 404 answers as well as on the served files.
        EXPECT_EQ(response_header(response, "Cache-Control"), "no-store");
        EXPECT_EQ(response_header(response, "X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(response_header(response, "Access-Control-Allow-Origin"), "*");
    }
}

// With own_origin, a served file carries no Access-Control-Allow-Origin, so the browser does not
// let other origins read it. The refusal still carries "*", but it holds no file content.
TEST_F(AssetProtocol, FilesOfAnApplicationsOwnHostAreForItsOriginOnly) {
    ASSERT_TRUE(scope_.allow_directory(temp_ / "home/views", "app.one"));
    SchemeRequest request;
    request.method = "GET";
    request.path = "/" + text::percent_encode_component(file("home/views/index.html").string());
    const auto own = serve_local_asset(scope_, request, "app.one", FileReaders::own_origin);
    EXPECT_EQ(own.status, 200);
    EXPECT_EQ(response_header(own, "Access-Control-Allow-Origin"), std::nullopt);
    const auto refused = serve_local_asset(scope_, request, "app.two", FileReaders::own_origin);
    EXPECT_EQ(refused.status, 404);
    EXPECT_EQ(response_header(refused, "Access-Control-Allow-Origin"), "*");
}

TEST_F(AssetProtocol, AnswersHeadWithoutBodyAndRefusesOtherMethods) {
    ASSERT_TRUE(scope_.allow_directory(temp_ / "home/views"));
    const auto head = get(file("home/views/index.html"), "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.mime_type, "text/html");
    EXPECT_EQ(head.body, "");
    const auto post = get(file("home/views/index.html"), "POST");
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(post.body, "method not allowed");

    // An absolute path already starts with a slash, so it serves as the request path without any
    // prefix.
    SchemeRequest written_out;  // the path not encoded as one component names the same file
    written_out.method = "GET";
    written_out.path = file("home/views/index.html").string();
    EXPECT_EQ(serve_local_asset(scope_, written_out).body, "<p>view</p>");
}

// Allowing deep again after its parent must not narrow the scope back to deep; index.html, which
// lies only in the parent, shows that it does not.
TEST_F(AssetProtocol, AllowancesOnlyGrow) {
    ASSERT_TRUE(scope_.allow_directory(temp_ / "home/views/deep"));
    EXPECT_EQ(get(file("home/views/index.html")).status, 404);
    ASSERT_TRUE(scope_.allow_directory(temp_ / "home/views"));
    ASSERT_TRUE(scope_.allow_directory(temp_ / "home/views/deep"));
    EXPECT_EQ(get(file("home/views/index.html")).status, 200);
    EXPECT_EQ(get(file("home/views/deep/style.css")).status, 200);
}

TEST_F(AssetProtocol, AFolderAllowedToOneOwnerServesOnlyThatOwnersPages) {
    ASSERT_TRUE(scope_.allow_directory(temp_ / "home/views/deep", "app.one"));
    ASSERT_TRUE(scope_.allow_directory(temp_ / "home/views"));
    ASSERT_TRUE(scope_.allow_directory(temp_ / "elsewhere", "app.one"));
    struct Case {
        const char* file;
        std::string_view requester;
        int status;
    };
    // "app.on" is a prefix of "app.one"; it is refused because owners have to match whole.
    const Case cases[] = {
        {"elsewhere/secret.txt", "app.one", 200},
        {"elsewhere/secret.txt", "app.two", 404},
        {"elsewhere/secret.txt", "", 404},
        {"elsewhere/secret.txt", "app.on", 404},
        // A folder allowed to every page serves them all, whatever else is allowed to one.
        {"home/views/deep/style.css", "app.two", 200},
        {"home/views/index.html", "", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " for '" + std::string(c.requester) + "'");
        EXPECT_EQ(get(file(c.file), "GET", c.requester).status, c.status);
    }
}

// Every application's local pages in an origin of their own: the host names the application
// whose folders the request sees, and a window of one application sees nothing on another's.
TEST(AssetRequester, IsTheApplicationOfTheHost) {
    struct Case {
        std::string_view uri;
        std::string window_owner;
        std::optional<std::string> requester;
    };
    // For localhost or an empty host the window's owner is the requester; another host names the
    // application itself. If both name one and they differ, the result is nullopt, which is not
    // the same as "", a requester without an application. The host of a different scheme is not
    // taken as an application.
    const Case cases[] = {
        {"asset://localhost/%2Fa.html", "", ""},
        {"asset://localhost/%2Fa.html", "app.one", "app.one"},
        {"asset://app.one/%2Fa.html", "", "app.one"},
        {"asset://app.one/%2Fa.html", "app.one", "app.one"},
        {"asset://app.one/%2Fa.html", "app.two", std::nullopt},
        {"asset://app.one?x", "", "app.one"},
        {"asset:///%2Fa.html", "app.one", "app.one"},
        {"other://app.one/%2Fa.html", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.uri) + " from '" + c.window_owner + "'");
        EXPECT_EQ(asset_requester(c.uri, c.window_owner), c.requester);
    }
}

}  // namespace
}  // namespace vantrel::shell
