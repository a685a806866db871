// The HTTP client against the fake remote server on the loopback interface.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fakes/fake_remote_server_process.h"
#include "net/http_client.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace vantrel::net {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;
using nlohmann::json;

// No proxy from the test's environment can reach into these tests.
std::optional<std::string> without_environment(std::string_view) { return std::nullopt; }

// Each test runs against its own fake server process and its own temporary directory. Routes are
// loaded first, then a client sends a request, and the outcome is read from two sides: the
// response or error the client returns, and the requests the server recorded. `dir_` is declared
// before `server_` because the server works in that directory; `TearDown` drops the server while
// the directory still exists.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<test_support::FakeRemoteServer>(dir_.path());
    }
    void TearDown() override {
        server_.reset();
    }

    // Builds a new client for every call, so two sends in one test share no client object. The
    // lookup finds no variables, which keeps these requests direct.
    [[nodiscard]] HttpClient client() const { return HttpClient(ClientOptions{.environment = without_environment}); }
    // Nothing is inserted between the two parts, so `target` has to bring its own leading slash.
    [[nodiscard]] std::string url(std::string_view target) const { return server_->origin() + std::string(target); }

    vantrel::testing::TempDir dir_{"net-test"};
    std::unique_ptr<test_support::FakeRemoteServer> server_;
};

TEST_F(HttpClientTest, GetSendsTheHeadersAndReadsTheWholeAnswer) {
    // The body is given in hex because JSON text cannot carry it: 63 61 66 e9 is "caf" and then
    // the lone byte E9, which is é in latin1 but malformed as UTF-8.
    server_->set_routes(json::array({{{"prefix", "/page"},
                                      {"status", 200},
                                      {"headers", {{"Content-Type", "text/plain; charset=latin1"}, {"X-Two", "2"}}},
                                      {"body_hex", "636166e9"}}}));
    auto response = client().send({.url = url("/page?a=1"), .headers = {{"Cookie", "sys_sesid=abc; theme=dark"}}});
    ASSERT_TRUE(response) << response.error().error.message;
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->url, url("/page?a=1"));
    // Sent as `X-Two` and asked for as `x-two`: the lookup must ignore case.
    EXPECT_EQ(response->header("x-two"), "2");
    EXPECT_EQ(response->header("content-type"), "text/plain; charset=latin1");
    // `body` keeps the bytes as they came, while `text()` decodes them by the charset of the
    // Content-Type, turning E9 into the two UTF-8 bytes C3 A9.
    EXPECT_EQ(response->body, "caf\xE9");
    EXPECT_EQ(response->text(), "caf\xC3\xA9");

    auto seen = server_->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["method"], "GET");
    EXPECT_EQ(seen[0]["target"], "/page?a=1");
    EXPECT_EQ(seen[0]["cookie"], "sys_sesid=abc; theme=dark");
    EXPECT_NE(seen[0]["accept_encoding"].get<std::string>().find("gzip"), std::string::npos);
}

TEST_F(HttpClientTest, AnErrorStatusIsAnAnswerNotAFailure) {
    server_->set_routes(json::array({{{"prefix", "/"}, {"status", 503}, {"body", "busy"}}}));
    auto response = client().send({.url = url("/x")});
    // The error side is for exchanges that gave no usable answer. A 503 did give one, so callers
    // have to look at `status` themselves.
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 503);
    EXPECT_EQ(response->body, "busy");
}

struct RefusedCase {
    std::string name;
    std::string url;  // "@" stands for the fake's origin
    std::string cookie;
    std::string error_part;
};

class RefusedRequest : public HttpClientTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRequest, NeverReachesTheServer) {
    const auto& c = GetParam();
    std::string target = c.url;
    // Replaces the first `@` only. Rows without one, such as the relative URL, go to the client
    // unchanged.
    if (auto at = target.find('@'); at != std::string::npos) target.replace(at, 1, server_->origin());
    auto response = client().send({.url = target, .headers = {{"Cookie", c.cookie}}});
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().stage, FailureStage::request);
    EXPECT_NE(response.error().error.message.find(c.error_part), std::string::npos) << response.error().error.message;
    // The error alone could also come from a request that failed half way; the empty record shows
    // that the `@` rows were stopped before anything was sent.
    EXPECT_TRUE(server_->requests().empty());
}

// The first two rows hold control characters in a cookie; the line break would otherwise end that
// header and start a second one. The relative URL fails in parsing, for want of a scheme, whereas
// the last three rows parse and fail on the scheme, whether it is a known one or not. Their empty
// cookie is not what gets refused, as the expected texts show.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRequest,
    ::testing::Values(RefusedCase{"CookieWithLineBreak", "@/x", "a=1\r\nX-Injected: 1", "invalid value for header `Cookie`"},
                      RefusedCase{"CookieWithEscape", "@/x", "a=\x1b", "invalid value for header `Cookie`"},
                      RefusedCase{"RelativeUrl", "/nx4-services/hubGate.aspx?func=readstmf&file=a", "", "invalid URL"},
                      RefusedCase{"FileScheme", "file:///etc/passwd", "", "URL scheme is not allowed: file"},
                      RefusedCase{"FtpScheme", "ftp://127.0.0.1/x", "", "URL scheme is not allowed: ftp"},
                      RefusedCase{"UnknownScheme", "gopher2://127.0.0.1/x", "", "URL scheme is not allowed: gopher2"}),
    [](const auto& info) { return info.param.name; });

TEST_F(HttpClientTest, FollowsRedirectsButOnlyToHttp) {
    server_->set_routes(json::array({{{"prefix", "/old"}, {"status", 302}, {"headers", {{"Location", "/new?x=1"}}}},
                                     {{"prefix", "/new"}, {"status", 200}, {"body", "moved here"}},
                                     {{"prefix", "/to-file"}, {"status", 302}, {"headers", {{"Location", "file:///etc/passwd"}}}}}));
    // The Location is relative, so it has to be resolved against the address of the first request.
    // `url` in the response then names the last address, /new?x=1, and not the one asked for.
    auto followed = client().send({.url = url("/old")});
    ASSERT_TRUE(followed) << followed.error().error.message;
    EXPECT_EQ(followed->status, 200);
    EXPECT_EQ(followed->body, "moved here");
    EXPECT_EQ(followed->url, url("/new?x=1"));

    auto refused = client().send({.url = url("/to-file")});
    // A redirect to another scheme is an error, not a 302 handed back as the answer, so callers
    // cannot mistake it for a finished request.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().stage, FailureStage::request);
}

TEST_F(HttpClientTest, FormPartIsStreamedFromTheFile) {
    fs::path file = dir_ / "report.txt";
    std::string content(10000, 'x');
    // The tail imitates a multipart delimiter, a line break followed by two dashes. The 10,023
    // bytes must arrive as one part, which fails if the content is cut or altered at that place.
    content += "\r\n--not-a-boundary\r\nend";
    write_file(file, content);
    server_->set_routes(json::array({{{"method", "POST"}, {"prefix", "/up"}, {"status", 200}, {"body", "stored"}}}));
    // The form entry gives the part's name, its file name, its media type and the path to read
    // from. The part's name is itself a path here, but a different one from the file on disk, so
    // mixing them up would show in the checks below.
    auto response = client().send({.method = "POST",
                                   .url = url("/up"),
                                   .headers = {{"Cookie", "sys_sesid=1"}},
                                   .form = {{"/home/dev/report.txt", "report.txt", "text/plain", file}}});
    ASSERT_TRUE(response) << response.error().error.message;
    EXPECT_EQ(response->body, "stored");
    auto seen = server_->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["method"], "POST");
    EXPECT_EQ(seen[0]["cookie"], "sys_sesid=1");
    // The client picks the boundary, so the test can compare just the fixed start of the value.
    EXPECT_TRUE(seen[0]["content_type"].get<std::string>().starts_with("multipart/form-data; boundary="));
    EXPECT_FALSE(seen[0]["content_length"].get<std::string>().empty());  // the length is announced
    ASSERT_EQ(seen[0]["parts"].size(), 1u);
    EXPECT_EQ(seen[0]["parts"][0]["name"], "/home/dev/report.txt");
    EXPECT_EQ(seen[0]["parts"][0]["filename"], "report.txt");
    EXPECT_EQ(seen[0]["parts"][0]["content_type"], "text/plain");
    EXPECT_EQ(seen[0]["parts"][0]["body"], content);
}

TEST_F(HttpClientTest, FormWithAMissingFileIsNotSent) {
    auto response = client().send(
        {.method = "POST", .url = url("/up"), .form = {{"f", "gone.txt", "text/plain", dir_ / "gone.txt"}}});
    ASSERT_FALSE(response);
    // A file that cannot be read for upload counts as a failure of the request.
    // `FailureStage::local_file` appears below for the target of a download.
    EXPECT_EQ(response.error().stage, FailureStage::request);
}

struct DownloadCase {
    std::string name;
    json route;
    // Empty when the download has to succeed; otherwise the stage at which it has to stop, and
    // `status` is then not looked at.
    std::optional<FailureStage> failure;
    long status;           // when it does not fail
    std::string contents;  // of the target afterwards
};

class DownloadToFile : public HttpClientTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(DownloadToFile, ReplacesTheFileOnlyWithAWholeSuccessfulBody) {
    const auto& c = GetParam();
    fs::path target = dir_ / "copy.txt";
    // The old text makes three outcomes distinguishable: target untouched, target replaced, or
    // target left with part of a body.
    write_file(target, "old");
    ::chmod(target.c_str(), 0640);
    server_->set_routes(json::array({c.route}));
    auto response = client().download_to_file({.url = url("/file")}, target);
    if (c.failure) {
        ASSERT_FALSE(response);
        EXPECT_EQ(response.error().stage, *c.failure) << response.error().error.message;
    } else {
        ASSERT_TRUE(response) << response.error().error.message;
        EXPECT_EQ(response->status, c.status);
    }
    EXPECT_EQ(read_file(target), c.contents);
    // The mode was set to 0640 before the download, so a replacement has to take over the
    // permissions of the file it replaces, and a failed download has to leave them alone.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
    // No temporary file is left behind.
    std::size_t entries = 0;
    // The comparison adds 0 or 1 for each name. It counts names with a leading dot, not all
    // entries, because the target itself and the server's working directory are in the same place.
    for (const auto& entry : fs::directory_iterator(dir_.path())) entries += entry.path().filename().string().starts_with(".");
    EXPECT_EQ(entries, 0u);
}

// Success is decided by status and by a complete body. An empty 204 still replaces the file and
// leaves it with no content. A 500 is returned as a response, but its body "oops" stays out of the
// file. The truncated body has a good status and fails later, at the body stage, with "old" kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadToFile,
    ::testing::Values(DownloadCase{"Success", {{"prefix", "/file"}, {"body", "new content"}}, std::nullopt, 200, "new content"},
                      DownloadCase{"EmptySuccess", {{"prefix", "/file"}, {"status", 204}}, std::nullopt, 204, ""},
                      DownloadCase{"ServerError", {{"prefix", "/file"}, {"status", 500}, {"body", "oops"}}, std::nullopt, 500, "old"},
                      DownloadCase{"BrokenBody", {{"prefix", "/file"}, {"body", "half"}, {"truncate", true}}, FailureStage::body, 0, "old"}),
    [](const auto& info) { return info.param.name; });

TEST_F(HttpClientTest, DownloadNeedsAFileItCanCreate) {
    server_->set_routes(json::array({{{"prefix", "/file"}, {"body", "x"}}}));
    // The route would answer with a body, so the failure can come from the local side alone. The
    // parent folder is not created on demand.
    auto no_folder = client().download_to_file({.url = url("/file")}, dir_ / "missing" / "copy.txt");
    ASSERT_FALSE(no_folder);
    EXPECT_EQ(no_folder.error().stage, FailureStage::local_file);
    EXPECT_EQ(no_folder.error().error.message, "No such file or directory (os error 2)");

    // An existing directory as the target is an error of its own kind, with the system's text and
    // number for it.
    fs::create_directory(dir_ / "folder");
    auto folder = client().download_to_file({.url = url("/file")}, dir_ / "folder");
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().stage, FailureStage::local_file);
    EXPECT_EQ(folder.error().error.message, "Is a directory (os error 21)");
}

TEST_F(HttpClientTest, ProxyComesFromTheEnvironmentAndNoProxyBypassesIt) {
    server_->set_routes(json::array({{{"prefix", "/"}, {"body", "direct"}}, {{"prefix", "http://"}, {"body", "proxied"}}}));
    std::string origin = server_->origin();
    HttpClient proxied(ClientOptions{.environment = [origin](std::string_view name) -> std::optional<std::string> {
        if (name == "HTTP_PROXY") return origin;
        return std::nullopt;
    }});
    // Names under `.invalid` do not resolve, so this can succeed only if the proxy is handed the
    // name unresolved.
    auto via_proxy = proxied.send({.url = "http://remote.example.invalid/stmf?x=1"});
    ASSERT_TRUE(via_proxy) << via_proxy.error().error.message;
    EXPECT_EQ(via_proxy->body, "proxied");
    EXPECT_EQ(server_->requests().back()["target"], "http://remote.example.invalid/stmf?x=1");

    // The proxy address is a dead end on purpose: if `no_proxy` were ignored, the send would fail
    // with a refused connection and not return "direct".
    HttpClient bypassing(ClientOptions{.environment = [](std::string_view name) -> std::optional<std::string> {
        if (name == "http_proxy") return "http://127.0.0.1:1";  // nothing listens there
        if (name == "no_proxy") return "127.0.0.1";
        return std::nullopt;
    }});
    auto direct = bypassing.send({.url = url("/d")});
    ASSERT_TRUE(direct) << direct.error().error.message;
    EXPECT_EQ(direct->body, "direct");
}

TEST_F(HttpClientTest, GzipBodiesAreDecoded) {
    server_->set_routes(json::array({{{"prefix", "/z"},
                                      {"headers", {{"Content-Encoding", "gzip"}}},
                                      {"body_hex", "1f8b08000000000002ffcb48cdc9c95748afca2c50c8186e4c00d994fbacdc000000"}}}));
    auto response = client().send({.url = url("/z")});
    ASSERT_TRUE(response) << response.error().error.message;
    std::string expected;
    // Twenty times eleven characters, 220 in all, are expected after decoding. `body` is thus
    // already decompressed, unlike the charset, which is left to `text()`.
    for (int i = 0; i < 20; ++i) expected += "hello gzip ";
    EXPECT_EQ(response->body, expected);
}

TEST_F(HttpClientTest, TotalTimeLimitEndsAStalledBody) {
    server_->set_routes(json::array({{{"prefix", "/slow"}, {"body", "first bytes"}, {"stall", true}}}));
    // The connection limit is far longer than the total limit, so the 300 milliseconds are what
    // ends this transfer.
    HttpClient limited(ClientOptions{.connect_timeout = std::chrono::seconds(5),
                                     .total_timeout = std::chrono::milliseconds(300),
                                     .environment = without_environment});
    fs::path target = dir_ / "slow.txt";
    write_file(target, "old");
    auto response = limited.download_to_file({.url = url("/slow")}, target);
    ASSERT_FALSE(response);
    // The headers and the first bytes have arrived by then, which makes this a failure of the body
    // and not of the request.
    EXPECT_EQ(response.error().stage, FailureStage::body);
    // The first letter is left out so that the check holds for both "Timed out" and "timed out".
    EXPECT_NE(response.error().error.message.find("imed out"), std::string::npos) << response.error().error.message;
    EXPECT_EQ(read_file(target), "old");
}

TEST_F(HttpClientTest, ConnectionRefusedIsARequestFailure) {
    auto response = client().send({.url = "http://127.0.0.1:1/x"});
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().stage, FailureStage::request);
    // Only the start is compared, since what follows the colon describes the cause in words this
    // test leaves open.
    EXPECT_TRUE(response.error().error.message.starts_with("error sending request for url (http://127.0.0.1:1/x): "))
        << response.error().error.message;
}

}  // namespace
}  // namespace vantrel::net
