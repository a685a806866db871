// The texts the HTTP layer renders: status lines, response descriptions, and the media types of
// uploaded files.
#include <string>

#include <gtest/gtest.h>

#include "net/media_types.h"
#include "net/response_description.h"
#include "net/status_reason.h"

namespace vantrel::net {
namespace {

// Checks three pure text functions, with no server and no network. A status number becomes a
// number with its phrase, a `Response` becomes a one-line description, and a file name becomes a
// media type. The tests share no state and can run in any order; they compare whole strings, so a
// changed space or quote fails them.
TEST(StatusWithReason, UsesTheStandardPhraseOrSaysUnknown) {
    EXPECT_EQ(status_with_reason(404), "404 Not Found");
    EXPECT_EQ(status_with_reason(500), "500 Internal Server Error");
    EXPECT_EQ(status_with_reason(418), "418 I'm a teapot");
    EXPECT_EQ(status_with_reason(599), "599 <unknown status code>");
}

TEST(DescribeResponse, ListsUrlStatusAndHeadersOnOneLine) {
    Response response;
    response.url = "http://127.0.0.1:9/nx4-services/hubgate.aspx?action=movestmf";
    response.status = 404;
    // The second value is `say "hi"\`. Both quotes and the backslash must come out escaped, or the
    // description could not be read back unambiguously.
    response.headers = {{"content-type", "text/html"}, {"x-note", "say \"hi\"\\"}};
    EXPECT_EQ(describe_response(response),
              "Response { url: \"http://127.0.0.1:9/nx4-services/hubgate.aspx?action=movestmf\", status: 404, "
              "headers: {\"content-type\": \"text/html\", \"x-note\": \"say \\\"hi\\\"\\\\\"} }");
    // With no headers the braces stay, with nothing between them.
    response.headers.clear();
    EXPECT_EQ(describe_response(response), "Response { url: \"http://127.0.0.1:9/nx4-services/hubgate.aspx?action=movestmf\", "
                                           "status: 404, headers: {} }");
}

TEST(MediaTypeForFileName, GoesByTheExtensionIgnoringCase) {
    EXPECT_EQ(media_type_for_file_name("report.txt"), "text/plain");
    EXPECT_EQ(media_type_for_file_name("REPORT.PDF"), "application/pdf");
    // The part after the last dot decides: "a.b.Json" is looked up as "json".
    EXPECT_EQ(media_type_for_file_name("a.b.Json"), "application/json");
    EXPECT_EQ(media_type_for_file_name("archive.zip"), "application/zip");
    EXPECT_EQ(media_type_for_file_name("data.unknownext"), "application/octet-stream");
    EXPECT_EQ(media_type_for_file_name("Makefile"), "application/octet-stream");
    // A dot with nothing after it gives an empty extension, which falls back to the general binary
    // type like an unknown one.
    EXPECT_EQ(media_type_for_file_name("trailing."), "application/octet-stream");
    EXPECT_EQ(media_type_for_file_name(".js"), "application/octet-stream");  // a dot file has no extension
}

// The two JavaScript extensions give different types, and "app.js.map" goes by "map", not by "js".
// The name is printed on a failure because all pairs share one expectation.
TEST(MediaTypeForFileName, GivesTheCommonTypesOfWebFiles) {
    const std::pair<const char*, const char*> cases[] = {
        {"app.js", "text/javascript"},   {"module.mjs", "application/javascript"}, {"style.css", "text/css"},
        {"index.html", "text/html"},     {"index.htm", "text/html"},               {"data.json", "application/json"},
        {"logo.svg", "image/svg+xml"},   {"icon.png", "image/png"},                {"code.wasm", "application/wasm"},
        {"font.woff2", "font/woff2"},    {"font.woff", "font/woff"},               {"codicon.ttf", "font/ttf"},
        {"font.otf", "font/otf"},        {"app.js.map", "text/plain"},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(media_type_for_file_name(name), type) << name;
}

}  // namespace
}  // namespace vantrel::net
