// The route table: exact paths, the artifact parameter, HEAD on GET routes, and 405
// answers with the methods a path takes.
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "subsystems/tov/server/http/router.h"

namespace vantrel::tov {
namespace {

namespace http = boost::beast::http;
using Outcome = RouteMatch::Outcome;

// Checks match_route from two sides: a table of requests with the exact answer expected for each,
// and a walk over kRoutes that asks for every entry by its own method and path. The helpers found,
// missing and refused build the rows, one for each outcome, so that a row states only what its
// outcome gives. The test body then reads just the fields that belong to that outcome.
struct RouteCase {
    http::verb method;
    std::string_view path;
    Outcome outcome;
    RouteId id = RouteId::debug_ping;  // when found
    std::string_view param = {};       // when found
    bool head = false;                 // when found
    std::string_view allow = {};       // when the method is not allowed
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << http::to_string(c.method) << ' ' << c.path; }

// The head flag follows from the method: HEAD /api/artifacts/x expects the same id and parameter
// "x" as a GET would, with head set to true.
RouteCase found(http::verb method, std::string_view path, RouteId id, std::string_view param = {}) {
    return {method, path, Outcome::found, id, param, method == http::verb::head};
}
RouteCase missing(http::verb method, std::string_view path) { return {method, path, Outcome::not_found}; }
// The id, the empty parameter and false only fill the places before allow; the test does not
// compare them for this outcome.
RouteCase refused(http::verb method, std::string_view path, std::string_view allow) {
    return {method, path, Outcome::method_not_allowed, RouteId::debug_ping, {}, false, allow};
}

class MatchRoute : public ::testing::TestWithParam<RouteCase> {};

TEST_P(MatchRoute, GivesTheRouteOrTheReason) {
    const auto& c = GetParam();
    const auto m = match_route(c.method, c.path);
    const std::string what = std::string(http::to_string(c.method)) + " " + std::string(c.path);
    // A wrong outcome ends the row, because the fields compared below have a meaning only under
    // the outcome they belong to.
    ASSERT_EQ(m.outcome, c.outcome) << what;
    if (c.outcome == Outcome::found) {
        EXPECT_EQ(m.id, c.id) << what;
        EXPECT_EQ(m.param, c.param) << what;
        EXPECT_EQ(m.head, c.head) << what;
    }
    if (c.outcome == Outcome::method_not_allowed) {
        // Compared as exact text, so the order of the methods and the comma without a space count.
        EXPECT_EQ(m.allow, c.allow) << what;
    }
}

// The parameter is one path segment, split off before it is decoded: a%2Fb is found with the
// parameter "a/b", while a/b is two segments and matches nothing. A known path with the wrong
// method is refused rather than missing, and HEAD is accepted only where GET is, so HEAD on
// /api/ifs/save answers "POST". Paths match by case and without tolerance for an added or doubled
// slash.
INSTANTIATE_TEST_SUITE_P(
    Requests, MatchRoute,
    ::testing::Values(
        found(http::verb::get, "/debug/ping", RouteId::debug_ping),
        found(http::verb::head, "/debug/ping", RouteId::debug_ping),
        found(http::verb::get, "/api/pco", RouteId::api_pco),
        found(http::verb::get, "/api/file", RouteId::api_file),
        found(http::verb::get, "/api/ready", RouteId::api_ready),
        found(http::verb::post, "/api/call", RouteId::api_call),
        found(http::verb::post, "/api/ifs", RouteId::api_ifs),
        found(http::verb::post, "/api/ifs/file", RouteId::api_ifs_file),
        found(http::verb::post, "/api/ifs/bin", RouteId::api_ifs_bin),
        found(http::verb::post, "/api/ifs/download", RouteId::api_ifs_download),
        found(http::verb::post, "/api/ifs/open", RouteId::api_ifs_open),
        found(http::verb::post, "/api/ifs/save", RouteId::api_ifs_save),
        found(http::verb::post, "/api/ifs/save_raw", RouteId::api_ifs_save_raw),
        found(http::verb::post, "/api/ifs/remove", RouteId::api_ifs_remove),
        found(http::verb::get, "/api/artifacts/report.html", RouteId::api_artifact, "report.html"),
        found(http::verb::get, "/api/artifacts/a%20b", RouteId::api_artifact, "a b"),
        found(http::verb::get, "/api/artifacts/a%2Fb", RouteId::api_artifact, "a/b"),
        found(http::verb::get, "/api/artifacts/%FF", RouteId::api_artifact, "\xFF"),  // checked by the handler
        found(http::verb::head, "/api/artifacts/x", RouteId::api_artifact, "x"),
        found(http::verb::get, "/ws", RouteId::ws),
        found(http::verb::get, "/agent", RouteId::agent),
        found(http::verb::get, "/mcp", RouteId::mcp),
        found(http::verb::get, "/ready", RouteId::ready),
        refused(http::verb::post, "/debug/ping", "GET,HEAD"),
        refused(http::verb::delete_, "/api/artifacts/x", "GET,HEAD"),
        refused(http::verb::post, "/ws", "GET,HEAD"),
        refused(http::verb::get, "/api/call", "POST"),
        refused(http::verb::head, "/api/ifs/save", "POST"),
        refused(http::verb::put, "/api/ifs", "POST"),
        missing(http::verb::get, "/debug/ping/"),
        missing(http::verb::get, "/debug/ping/x"),
        missing(http::verb::get, "/debug"),
        missing(http::verb::get, "//debug/ping"),
        missing(http::verb::get, "/Debug/Ping"),
        missing(http::verb::get, "/api/artifacts/"),
        missing(http::verb::get, "/api/artifacts"),
        missing(http::verb::get, "/api/artifacts/a/b"),
        missing(http::verb::post, "/api/ifs/"),
        missing(http::verb::get, "/"),
        missing(http::verb::get, ""),
        missing(http::verb::get, "debug/ping")));

// A new entry in kRoutes is covered here without a row of its own. Comparing the id catches an
// entry hidden by another that answers the same method and path: the outcome would still be found,
// but with the other route's id.
TEST(RouteTable, EveryRouteIsReachable) {
    for (const auto& route : kRoutes) {
        const std::string path(route.path);
        const auto m = match_route(route.method, path);
        ASSERT_EQ(m.outcome, Outcome::found) << path;
        EXPECT_EQ(m.id, route.id) << path;
        // Asked for by its own listed method, a route must not be reported as a HEAD request.
        EXPECT_FALSE(m.head);
    }
}

}  // namespace
}  // namespace vantrel::tov
