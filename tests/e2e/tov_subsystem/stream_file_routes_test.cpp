// Stream files of the remote application server through the real tov-subsystem: the download
// route and the "ifsdownload" request, with a fake remote server on loopback.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fakes/fake_remote_server_process.h"
#include "support/net_clients.h"
#include "support/temp_dir.h"
#include "support/tov_process.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// The phases build on each other: the failing download needs the copy left by the successful one,
// and the socket request runs while the remote route still answers 404.
TEST(StreamFileRoutes, DownloadThroughTheRouteAndTheSocket) {
    const TempDir dir("tov-stream");
    test_support::FakeRemoteServer remote(dir.path());
    remote.set_routes(nlohmann::json::array(
        {{{"method", "GET"}, {"prefix", "/nx4-services/hubGate.aspx"}, {"body", "remote content"}}}));
    TovProcess tov;
    ASSERT_TRUE(tov.wait_ready());

    const auto target = dir / "copy.txt";
    // Kept as serialized text because it serves twice, as the body of both POST requests and as
    // the payload of the socket message.
    const std::string body = nlohmann::json{{"path", target.string()},
                                            {"file", "/QSYS.LIB/a b.txt"},
                                            {"host", remote.origin()},
                                            {"cookie", "sys_sesid=abc"}}
                                 .dump();
    auto r = http_request("POST", "/api/ifs/download", {{"Content-Type", "application/json"}}, body);
    EXPECT_EQ(r.result_int(), 200) << r.body();
    // Read straight after the response, so the route must have finished writing the copy before it
    // answers.
    std::ifstream in(target);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "remote content");
    auto requests = remote.requests();
    // An assertion that stops the test, since requests[0] is indexed next.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].dump().find("sys_sesid=abc"), std::string::npos) << requests[0].dump();

    // The remote server answers 404 now: the route answers 406 and the old copy stays.
    remote.set_routes(nlohmann::json::array(
        {{{"method", "GET"}, {"prefix", "/nx4-services/hubGate.aspx"}, {"status", 404}, {"body", "no"}}}));
    auto failed = http_request("POST", "/api/ifs/download", {{"Content-Type", "application/json"}}, body);
    EXPECT_EQ(failed.result_int(), 406);
    EXPECT_TRUE(failed.body().starts_with("Download failed: ")) << failed.body();
    // A new stream opens the path again, so the check sees what the file holds after the failed
    // download.
    std::ifstream again(target);
    std::stringstream kept;
    kept << again.rdbuf();
    EXPECT_EQ(kept.str(), "remote content");

    WsClient page("/ws");
    // Takes the message that arrives unasked off the socket, so that the next read gets the reply.
    ASSERT_TRUE(page.read());
    page.send_text(R"({"id":"d","type":"ifsdownload","payload":)" + body + "}");
    auto reply = page.read();
    ASSERT_TRUE(reply);
    // The start and the end are compared separately because the error text between them may vary;
    // the end shows that the request's id comes back.
    EXPECT_TRUE(reply->starts_with(R"({"value":{"error":"Download failed: )")) << *reply;
    EXPECT_TRUE(reply->ends_with(R"(,"id":"d"})")) << *reply;
}

}  // namespace
}  // namespace vantrel::testing
