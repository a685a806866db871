// Which remote host, cookie, addresses and local name a stream-file request uses.
#include <string>

#include <gtest/gtest.h>

#include "subsystems/tov/server/logic/stream_file_addresses.h"

namespace vantrel::tov {
namespace {

// No query host and an empty one are different inputs: nullopt falls through to the headers, "" is
// taken as the answer.
struct HostCase {
    std::optional<std::string> query_host;
    RemoteFileHeaders headers;
    std::string host;
};

class RemoteHost : public ::testing::TestWithParam<HostCase> {};

TEST_P(RemoteHost, IsChosenInOrder) {
    FileQuery query;
    query.host = GetParam().query_host;
    EXPECT_EQ(choose_remote_host(query, GetParam().headers), GetParam().host);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteHost,
    ::testing::Values(HostCase{"https://q.example", {"h:1", "https://r.example/", std::nullopt}, "https://q.example"},
                    HostCase{std::nullopt, {"h:1", "https://r.example/", std::nullopt}, "https://r.example"},
                    HostCase{std::nullopt, {"h:1", std::nullopt, std::nullopt}, "h:1"},
                    HostCase{std::nullopt, {}, ""},
                    // Only one trailing "/" goes; an empty query host still wins.
                    HostCase{"https://q.example//", {}, "https://q.example/"},
                    HostCase{"", {"h:1", "https://r.example", std::nullopt}, ""},
                    HostCase{"/", {}, ""}));

TEST(RemoteCookie, QueryBeforeHeaderThenEmpty) {
    FileQuery query;
    RemoteFileHeaders headers{.cookie = "from=header"};
    EXPECT_EQ(choose_remote_cookie(query, headers), "from=header");
    EXPECT_EQ(choose_remote_cookie(query, {}), "");
    // An empty cookie in the query counts as given, so the header's cookie is not used.
    query.cookie = "";
    EXPECT_EQ(choose_remote_cookie(query, headers), "");
}

TEST(StreamFileAddresses, PutTheFileIntoOneQueryValue) {
    // Slashes, blanks, "&", "=" and "#" are all percent-encoded. Left as they are, "&c=1" would
    // read as a second parameter and "#x.txt" as a fragment that is not sent.
    EXPECT_EQ(stream_file_read_url("http://h:8", "/home/dev/a b&c=1#x.txt"),
              "http://h:8/nx4-services/hubGate.aspx?func=readstmf&file=%2Fhome%2Fdev%2Fa%20b%26c%3D1%23x.txt");
    // Without a host the result is a bare path, not a usable absolute URL.
    EXPECT_EQ(stream_file_read_url("", "x"), "/nx4-services/hubGate.aspx?func=readstmf&file=x");
    // The store address spells the page in lower case, unlike the read address, and carries no
    // file name.
    EXPECT_EQ(stream_file_store_url("http://h:8"), "http://h:8/nx4-services/hubgate.aspx?action=movestmf");
}

// Only "/" separates segments: a trailing slash leaves an empty name, and a backslash is an
// ordinary character of the name.
TEST(StreamFileLocalName, IsTheLastSegment) {
    EXPECT_EQ(stream_file_local_name("/home/dev/report.txt"), "report.txt");
    EXPECT_EQ(stream_file_local_name("report.txt"), "report.txt");
    EXPECT_EQ(stream_file_local_name("/home/dev/"), "");
    EXPECT_EQ(stream_file_local_name("a\\b"), "a\\b");
}

}  // namespace
}  // namespace vantrel::tov
