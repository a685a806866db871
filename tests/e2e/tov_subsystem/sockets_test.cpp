// The four WebSocket endpoints of the real tov-subsystem, spoken to as their peers do:
// client pages on "/ws", MCP programs on "/mcp", agent pages on "/agent", waiters on
// "/ready"; and a stop with connections of every kind open.
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/net_clients.h"
#include "support/tov_process.h"

namespace vantrel::testing {
namespace {

// How long a message that must not come is waited for; only ever the last read on a client.
constexpr auto kQuiet = 300ms;
// A well-formed id that no connection has.
constexpr std::string_view kStranger = "0f8fad5b-d9cb-469f-a165-70867728950e";
// One fixed text for every bad frame, whatever id that frame held, so a page cannot match it to a
// request by id.
constexpr std::string_view kInvalidPayload = R"({"id":"","value":{"error":"Invalid websocket payload"}})";

// The whole string has to match, so upper case, braces or a prefix fail. The version digit is not
// checked. The pattern is compiled once, on the first call.
bool is_lower_uuid(const std::string& s) {
    static const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    return std::regex_match(s, form);
}

std::string upper(std::string s) {
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF, and plain char may be signed.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Adds the quotes and escapes what JSON requires. The text must be valid UTF-8, since dump()
// throws otherwise.
std::string json_text(std::string_view s) { return nlohmann::json(std::string(s)).dump(); }

// Reads the "init" message a page gets first and returns the page's id.
std::string read_init(WsClient& page) {
    auto init = page.read();
    if (!init) {
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded by hand and the caller goes on with an empty id.
        ADD_FAILURE() << "no init message";
        return {};
    }
    // The id is not known beforehand, so it is taken from the message and the whole message is
    // then rebuilt from it. An additional field or another key order therefore still fails the
    // comparison.
    auto id = nlohmann::json::parse(*init, nullptr, false).value("uuid", std::string());
    EXPECT_EQ(*init, R"({"type":"init","uuid":)" + json_text(id) + "}");
    return id;
}

std::string ping_request(std::string_view id) { return R"({"id":)" + json_text(id) + R"(,"type":"ping","payload":null})"; }

// Replies are compared as text: "value" stands before "id", and the keys inside "value" are in
// alphabetical order. The id is the one from the request, while conn_id is that of the page which
// asked.
std::string ping_reply(std::string_view id, std::string_view page) {
    return R"({"value":{"conn_id":)" + json_text(page) + R"(,"message":"pong","success":true},"id":)" + json_text(id) + "}";
}

std::string ready_request(std::string_view id) { return R"({"id":)" + json_text(id) + R"(,"type":"ready","payload":{}})"; }

// The count is the number of "/ready" connections released by this announcement, which is 0 when
// nobody waits.
std::string ready_reply(std::string_view id, int notified) {
    return R"({"value":{"notified":)" + std::to_string(notified) + R"(,"success":true},"id":)" + json_text(id) + "}";
}

// The payload is inserted as it is and must already be JSON. The client id is escaped but not
// checked, so tests can pass it in other spellings.
std::string bridge_request(std::string_view client, std::string_view payload) {
    return R"({"type":"client/request","client_uuid":)" + json_text(client) + R"(,"payload":)" + std::string(payload) +
           "}";
}

// What the page receives: the client id is gone and a request id made by the program stands in its
// place, which the page has to repeat in its answer.
std::string forwarded_request(std::string_view request_id, std::string_view payload) {
    return R"({"type":"client/request","request_id":)" + json_text(request_id) + R"(,"payload":)" +
           std::string(payload) + "}";
}

// Serves both as the answer a page sends and as the message expected on the MCP side, so a
// comparison with it demands that the program passes the answer on unchanged.
std::string bridge_response(std::string_view request_id, std::string_view payload) {
    return R"({"type":"client/response","request_id":)" + json_text(request_id) + R"(,"payload":)" +
           std::string(payload) + "}";
}

// Unlike a forwarded answer, a failure made by the program has its keys in alphabetical order. Its
// request_id field holds the MCP connection's id, as no request was handed to a page.
std::string failure_reply(std::string_view error, std::string_view mcp_id) {
    return R"({"payload":{"error":)" + json_text(error) + R"(},"request_id":)" + json_text(mcp_id) +
           R"(,"type":"client/response"})";
}

// Gives an empty string when the field is missing. The message must be a JSON object, because
// value() throws on other kinds.
std::string request_id_of(const std::string& message) {
    return nlohmann::json::parse(message, nullptr, false).value("request_id", std::string());
}

// Returns the full line around each match. In "a\nbXc\n" a search for "X" matches at 3, the line
// feed before it is at 1, so the line starts at 2 and "bXc" is returned. A line that holds the
// text twice is returned twice.
std::vector<std::string> lines_with(const std::string& log, std::string_view text) {
    std::vector<std::string> out;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        auto start = log.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        // For a last line without a line feed, find() gives npos; the huge length that results is
        // cut by substr() to the end of the log.
        out.push_back(log.substr(start, log.find('\n', at) - start));
    }
    return out;
}

// Each test gets a program of its own, with empty registries, so the exact counts in the tests
// hold. The clients are local to the test bodies and are therefore gone before the program object
// is destroyed.
class Sockets : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test talks to a program that
    // is not ready.
    void SetUp() override { ASSERT_TRUE(tov_.wait_ready()); }

    // The id logged after `marker` ("... conn_id=") by the n-th connection (from 1) that logged it.
    std::string logged_id(std::string_view marker, std::size_t n = 1) {
        // The placeholder returned on failure is no id, so later comparisons fail with a readable
        // text instead of searching a log that lacks the marker.
        if (!tov_.log_count_reaches(marker, n)) return "<not logged>";
        auto log = tov_.log();
        std::size_t at = log.find(marker);
        // The first match is already found, so n - 1 steps remain: for n = 2 the loop runs once.
        for (std::size_t i = 1; i < n; ++i) at = log.find(marker, at + 1);
        // An id in hyphenated form has 36 characters: 32 hex digits and 4 hyphens.
        return log.substr(at + marker.size(), 36);
    }

    // Sends a request on a page and reads the next message.
    static std::optional<std::string> ask(WsClient& page, const std::string& request) {
        // The next message is taken as the reply, so nothing unread may be left on the page. A
        // failed send gives nullopt, which fails a comparison with the expected text just as a
        // missing reply does.
        if (!page.send_text(request)) return std::nullopt;
        return page.read();
    }

    TovProcess tov_;
};

// ---- "/ws" ----

TEST_F(Sockets, PageGetsItsIdFirstAndStaysRegisteredUntilItCloses) {
    WsClient page("/ws");
    ASSERT_TRUE(page.connected());
    auto id = read_init(page);
    EXPECT_TRUE(is_lower_uuid(id)) << id;
    EXPECT_TRUE(tov_.log_contains("ws connect: conn_id=" + id)) << tov_.log();
    EXPECT_TRUE(tov_.log_contains("WS_HANDLER: registered conn_id=" + id + " registry_size=1")) << tov_.log();
    {
        // The second page takes the registry from 1 to 2 and back to 1. Its cleanup is awaited in
        // the log before the first page closes, so the sizes are reached in a fixed order.
        WsClient other("/ws");
        auto other_id = read_init(other);
        EXPECT_NE(other_id, id);
        EXPECT_TRUE(tov_.log_contains("WS_HANDLER: registered conn_id=" + other_id + " registry_size=2"));
        other.close();
        EXPECT_TRUE(tov_.log_contains("WS_HANDLER: cleanup conn_id=" + other_id + " registry_size=1"));
    }
    page.close();
    EXPECT_TRUE(tov_.log_contains("WS_HANDLER: cleanup conn_id=" + id + " registry_size=0")) << tov_.log();
}

TEST_F(Sockets, EachRequestGetsItsReplyUnderItsId) {
    WsClient page("/ws");
    auto id = read_init(page);
    EXPECT_EQ(ask(page, ping_request("1")), ping_reply("1", id));
    // A known kind that is not supported is not a malformed frame: its error comes back under the
    // request's own id.
    EXPECT_EQ(ask(page, R"({"id":"7","type":"server","payload":{"url":"u","title":"t"}})"),
              R"({"value":{"error":"client sidecar launch is unsupported by the TOV subsystem"},"id":"7"})");
    // An announcement without waiters succeeds as well and counts 0.
    EXPECT_EQ(ask(page, ready_request("r")), ready_reply("r", 0));

    WsClient first("/ready"), second("/ready");
    // A client can be connected before its handler has registered it. Without this wait the
    // announcement might count fewer than two waiters.
    ASSERT_TRUE(tov_.log_count_reaches("READY_HANDLER: registered", 2)) << tov_.log();
    EXPECT_EQ(ask(page, ready_request("r")), ready_reply("r", 2));
    EXPECT_EQ(first.read(), "on_ready");
    EXPECT_EQ(second.read(), "on_ready");
}

TEST_F(Sockets, EveryMalformedFrameGetsOneGenericError) {
    const std::vector<std::string> frames = {
        R"({"id":1,"type":"ping","payload":null})",        // numeric id
        "not json",
        "",                                                  // empty text frame
        R"({"type":"client/response","request_id":"r1"})",  // answer without payload
        R"({"id":"1","type":"Cmd","payload":{}})",           // kinds are lower case
    };
    // All frames go over one connection, which shows that a bad frame does not end it.
    WsClient page("/ws");
    auto id = read_init(page);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i]);
        ASSERT_TRUE(page.send_text(frames[i]));
        EXPECT_EQ(page.read(), kInvalidPayload);
        // Exactly one reply: the next message answers the next request.
        auto next = "after" + std::to_string(i);
        EXPECT_EQ(ask(page, ping_request(next)), ping_reply(next, id));
    }
}

TEST_F(Sockets, BinaryFramesAndPingsGetNoReply) {
    WsClient page("/ws");
    auto id = read_init(page);
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string at once.
    ASSERT_TRUE(page.send_binary(std::string("\x00\x01\xff", 3)));
    ASSERT_TRUE(page.ping("are you there"));
    // A request in a binary frame is no request.
    ASSERT_TRUE(page.send_binary(ping_request("binary")));
    // The first message after all those frames is the reply to this request, so none of them was
    // answered before it.
    EXPECT_EQ(ask(page, ping_request("text")), ping_reply("text", id));
}

// ---- "/mcp" ----

TEST_F(Sockets, McpRequestReachesThePageAndItsAnswerComesBack) {
    WsClient page("/ws");
    auto page_id = read_init(page);
    WsClient mcp("/mcp");
    ASSERT_TRUE(mcp.connected());
    // An MCP connection is not told its id, so the test takes it from the log.
    auto mcp_id = logged_id("MCP_HANDLER: socket upgraded conn_id=");

    // The keys of the tab are sent as b, a and expected as a, b: the program parses the payload
    // and writes it anew with sorted keys, rather than copying the text.
    ASSERT_TRUE(mcp.send_text(bridge_request(page_id, R"({"action":"open","tab":{"b":1,"a":2}})")));
    auto forwarded = page.read();
    ASSERT_TRUE(forwarded);
    auto request_id = request_id_of(*forwarded);
    EXPECT_TRUE(is_lower_uuid(request_id)) << *forwarded;
    // The request id is a fresh one and must not be the id of either connection.
    EXPECT_NE(request_id, page_id);
    EXPECT_NE(request_id, mcp_id);
    EXPECT_EQ(*forwarded, forwarded_request(request_id, R"({"action":"open","tab":{"a":2,"b":1}})"));

    ASSERT_TRUE(page.send_text(bridge_response(request_id, R"({"ok":true})")));
    EXPECT_EQ(mcp.read(), bridge_response(request_id, R"({"ok":true})"));

    // One request per connection: a second one is logged and dropped.
    ASSERT_TRUE(mcp.send_text(bridge_request(page_id, R"({"action":"open"})")));
    // Waiting for this log line makes sure the second request has been dealt with before the ping
    // goes out; only then does the ping's reply show that nothing was forwarded.
    EXPECT_TRUE(tov_.log_contains("MCP_HANDLER: additional request ignored conn_id=" + mcp_id)) << tov_.log();
    EXPECT_EQ(ask(page, ping_request("p")), ping_reply("p", page_id)) << "nothing was forwarded";
    EXPECT_EQ(mcp.read(kQuiet), std::nullopt);
}

// How the MCP program names the page, and the tab it sends.
enum class IdForm { as_given, upper_case, braces, urn, simple };

// The name also becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
struct ForwardCase {
    std::string name;
    IdForm form;
    std::string payload;
    std::string forwarded;
};

void PrintTo(const ForwardCase& c, std::ostream* os) { *os << c.name; }

// Expects the hyphenated lower-case id a page was given. The simple form drops the 4 hyphens and
// leaves 32 digits.
std::string in_form(std::string id, IdForm form) {
    switch (form) {
        case IdForm::as_given: return id;
        case IdForm::upper_case: return upper(id);
        case IdForm::braces: return "{" + id + "}";
        case IdForm::urn: return "urn:uuid:" + id;
        case IdForm::simple: std::erase(id, '-'); return id;
    }
    // Reached only by a value outside the enumeration; it keeps a return on every path.
    return id;
}

class McpForwarding : public Sockets, public ::testing::WithParamInterface<ForwardCase> {};

TEST_P(McpForwarding, ReachesTheSamePage) {
    const auto& c = GetParam();
    WsClient page("/ws");
    auto page_id = read_init(page);
    WsClient mcp("/mcp");
    ASSERT_TRUE(mcp.send_text(bridge_request(in_form(page_id, c.form), c.payload)));
    auto forwarded = page.read();
    ASSERT_TRUE(forwarded);
    auto request_id = request_id_of(*forwarded);
    // The request id is taken from the message itself, so this checks everything around it: the
    // page found, the fields and their order.
    EXPECT_EQ(*forwarded, forwarded_request(request_id, c.forwarded));
    ASSERT_TRUE(page.send_text(bridge_response(request_id, R"({"tabs":[]})")));
    EXPECT_EQ(mcp.read(), bridge_response(request_id, R"({"tabs":[]})"));
}

// A null tab is dropped, while 0 is a value and stays. Keys are sorted at every depth, so
// {"y":1,"x":2} inside "z" arrives as {"x":2,"y":1}, but array elements keep their order. The last
// four cases name the page in upper case, in braces, as a URN and without hyphens.
INSTANTIATE_TEST_SUITE_P(
    Table, McpForwarding,
    ::testing::Values(
        ForwardCase{"NullTabIsLeftOut", IdForm::as_given, R"({"action":"open","tab":null})", R"({"action":"open"})"},
        ForwardCase{"MissingTabStaysOut", IdForm::as_given, R"({"action":"list"})", R"({"action":"list"})"},
        ForwardCase{"UpperCaseId", IdForm::upper_case, R"({"action":"open","tab":[1,"x"]})",
                    R"({"action":"open","tab":[1,"x"]})"},
        ForwardCase{"IdInBraces", IdForm::braces, R"({"tab":{"z":{"y":1,"x":2}},"action":"a"})",
                    R"({"action":"a","tab":{"z":{"x":2,"y":1}}})"},
        ForwardCase{"UrnId", IdForm::urn, R"({"action":"open","tab":"t"})", R"({"action":"open","tab":"t"})"},
        ForwardCase{"IdWithoutHyphens", IdForm::simple, R"({"action":"open","tab":0})",
                    R"({"action":"open","tab":0})"}),
    [](const auto& info) { return info.param.name; });

// The request is a template, because the id of the page is only known once the test has connected
// it.
struct FailureCase {
    std::string name;
    std::string request;  // "{page}" stands for the page's id
    std::string error;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class McpFailures : public Sockets, public ::testing::WithParamInterface<FailureCase> {};

// The failure reply carries the MCP connection's own id; the page hears nothing.
TEST_P(McpFailures, AreAnsweredUnderTheConnectionsId) {
    WsClient page("/ws");
    auto page_id = read_init(page);
    auto request = GetParam().request;
    // Replaces the first occurrence only; 6 is the length of "{page}". Requests without the
    // placeholder are sent as they are.
    if (auto at = request.find("{page}"); at != std::string::npos) request.replace(at, 6, page_id);
    WsClient mcp("/mcp");
    ASSERT_TRUE(mcp.connected());
    auto mcp_id = logged_id("MCP_HANDLER: socket upgraded conn_id=");
    ASSERT_TRUE(mcp.send_text(request));
    EXPECT_EQ(mcp.read(), failure_reply(GetParam().error, mcp_id));
    // The ping's reply is the next message the page gets, so the failed request was not forwarded
    // to it.
    EXPECT_EQ(ask(page, ping_request("p")), ping_reply("p", page_id));
}

// The cases tell the checks apart. Broken JSON and missing fields share one message, while a
// complete request with a wrongly cased type gets another. "nope" fails as an id, whereas the
// stranger's id is well formed and only fails when the page is looked up.
INSTANTIATE_TEST_SUITE_P(
    Table, McpFailures,
    ::testing::Values(
        FailureCase{"InvalidJson", R"({"type":"client/request",)", "invalid client request payload"},
        FailureCase{"MissingPayload", R"({"type":"client/request","client_uuid":"{page}"})",
                    "invalid client request payload"},
        FailureCase{"PayloadWithoutAction", R"({"type":"client/request","client_uuid":"{page}","payload":{"tab":1}})",
                    "invalid client request payload"},
        FailureCase{"TypeInOtherCase",
                    R"({"type":"Client/Request","client_uuid":"{page}","payload":{"action":"open"}})",
                    "unsupported bridge action"},
        FailureCase{"ClientIdNotAUuid", R"({"type":"client/request","client_uuid":"nope","payload":{"action":"open"}})",
                    "invalid client uuid"},
        FailureCase{"NoSuchPage",
                    R"({"type":"client/request","client_uuid":")" + std::string(kStranger) +
                        R"(","payload":{"action":"open"}})",
                    "client websocket not found"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Sockets, AnswerForNoPendingRequestIsOnlyLogged) {
    WsClient page("/ws");
    auto page_id = read_init(page);
    WsClient mcp("/mcp");
    ASSERT_TRUE(mcp.send_text(bridge_request(page_id, R"({"action":"open"})")));
    auto forwarded = page.read();
    ASSERT_TRUE(forwarded);
    auto request_id = request_id_of(*forwarded);
    ASSERT_TRUE(page.send_text(bridge_response(request_id, R"({"n":1})")));
    EXPECT_EQ(mcp.read(), bridge_response(request_id, R"({"n":1})"));
    const std::string line = "WS_HANDLER: bridge response had no pending request";
    // Checked before the surplus answers are sent, to show that the regular answer did not log
    // this line.
    EXPECT_EQ(tov_.log().find(line), std::string::npos);

    // The same answer again, and one for an id never handed out.
    ASSERT_TRUE(page.send_text(bridge_response(request_id, R"({"n":2})")));
    ASSERT_TRUE(page.send_text(bridge_response(kStranger, R"({"n":3})")));
    // One line for each surplus answer: a request id is used up by its first answer, so repeating
    // it is treated like an id that was never given out.
    EXPECT_TRUE(tov_.log_count_reaches(line, 2)) << tov_.log();
    EXPECT_EQ(ask(page, ping_request("p")), ping_reply("p", page_id));
    EXPECT_EQ(mcp.read(kQuiet), std::nullopt);
}

// ---- "/agent" ----

class AgentQuery : public Sockets, public ::testing::WithParamInterface<std::string> {};

// The refusal happens during the HTTP upgrade, so there is no WebSocket and the reason is read
// from the HTTP response. Only the start of the body is compared, as the rest depends on what is
// wrong with the query.
TEST_P(AgentQuery, IsRefusedWith400) {
    WsClient agent(GetParam());
    ASSERT_FALSE(agent.connected());
    EXPECT_EQ(agent.refusal().result_int(), 400);
    EXPECT_TRUE(agent.refusal().body().starts_with("Failed to deserialize query string: ")) << agent.refusal().body();
}

// No id, an id that is not a UUID, and the id given twice. Repeating it is an error even when both
// values are the same.
INSTANTIATE_TEST_SUITE_P(Table, AgentQuery,
                         ::testing::Values("/agent", "/agent?uuid=nope",
                                           "/agent?uuid=" + std::string(kStranger) + "&uuid=" + std::string(kStranger)),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Sockets, AgentForAnUnknownPageIsRefusedWith401) {
    // With a page connected the registry is not empty, so the refusal is due to the id not
    // matching.
    WsClient page("/ws");
    read_init(page);
    WsClient agent("/agent?uuid=" + std::string(kStranger));
    ASSERT_FALSE(agent.connected());
    EXPECT_EQ(agent.refusal().result_int(), 401);
    EXPECT_EQ(agent.refusal().body(), "missing or unknown websocket uuid");
    const std::string message = "AGENT_HANDLER: refused connection; uuid not found in registry";
    ASSERT_TRUE(tov_.log_contains(message));
    auto lines = lines_with(tov_.log(), message);
    // One refusal must give exactly one line, and the next check wants it at warning level.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" WARN "), std::string::npos) << lines[0];
}

TEST_F(Sockets, AgentForAKnownPageReportsTheSessionErrorAndCloses) {
    WsClient page("/ws");
    auto page_id = read_init(page);
    // The page is found by the value of the id and not by its spelling, so the upper-case form has
    // to lead to the same result.
    for (const auto& given : {page_id, upper(page_id)}) {
        SCOPED_TRACE(given);
        WsClient agent("/agent?uuid=" + given);
        ASSERT_TRUE(agent.connected()) << agent.refusal().result_int() << ' ' << agent.refusal().body();
        ASSERT_TRUE(agent.send_text(R"({"type":"hello"})"));
        std::vector<std::string> messages;
        // Collects what arrives until the connection ends, so the comparison below also shows that
        // the error is the only message.
        EXPECT_TRUE(agent.wait_closed(test_support::kEventLimit, &messages));
        EXPECT_EQ(messages, std::vector<std::string>{R"({"payload":{"message":"expected first agent websocket message )"
                                                     R"(to be type=init"},"type":"bridge/error"})"});
    }
    // Both connections have to be in the log before its lines are read. Each line must show the
    // lower-case id, including the one for the upper-case query.
    ASSERT_TRUE(tov_.log_count_reaches("AGENT_HANDLER: request context resolved", 2));
    for (const auto& line : lines_with(tov_.log(), "AGENT_HANDLER: request context resolved"))
        EXPECT_NE(line.find(" client_uuid=" + page_id + " "), std::string::npos) << line;
    // The page itself goes on.
    EXPECT_EQ(ask(page, ping_request("p")), ping_reply("p", page_id));
}

// ---- "/ready" ----

TEST_F(Sockets, ReadyAnnouncementReleasesOnlyTheWaitersPresent) {
    WsClient page("/ws");
    read_init(page);
    WsClient early("/ready");
    // Reading the id from the log also waits until the waiter is registered, so the announcement
    // that follows is sure to count it.
    auto early_id = logged_id("READY_HANDLER: registered conn_id=");
    EXPECT_EQ(ask(page, ready_request("a")), ready_reply("a", 1));
    EXPECT_EQ(early.read(), "on_ready");
    EXPECT_TRUE(tov_.log_contains("READY_HANDLER: cleanup conn_id=" + early_id + " reason=notified")) << tov_.log();

    WsClient late("/ready");
    // The marker now occurs twice in the log, and the second occurrence belongs to the late
    // waiter.
    auto late_id = logged_id("READY_HANDLER: registered conn_id=", 2);
    // Only the late waiter is left to release: the first announcement did not count it.
    EXPECT_EQ(ask(page, ready_request("b")), ready_reply("b", 1));
    EXPECT_EQ(late.read(), "on_ready");
    EXPECT_TRUE(tov_.log_contains("READY_HANDLER: cleanup conn_id=" + late_id + " reason=notified")) << tov_.log();
}

TEST_F(Sockets, ReadyWaiterThatClosesLeavesAsClientClosed) {
    WsClient page("/ws");
    read_init(page);
    WsClient waiter("/ready");
    auto id = logged_id("READY_HANDLER: registered conn_id=");
    waiter.close();
    // The cleanup has to be seen before the announcement below, or the closed waiter might still
    // be counted there.
    EXPECT_TRUE(tov_.log_contains("READY_HANDLER: cleanup conn_id=" + id + " reason=client_closed waiters=0"))
        << tov_.log();
    EXPECT_EQ(ask(page, ready_request("r")), ready_reply("r", 0));
}

// ---- stop with live connections ----

class StopWithConnections : public Sockets, public ::testing::WithParamInterface<bool> {};

TEST_P(StopWithConnections, ClosesEveryConnectionBeforeReportingStopped) {
    const bool by_end_of_input = GetParam();
    WsClient page("/ws");
    auto page_id = read_init(page);
    WsClient mcp("/mcp");
    ASSERT_TRUE(mcp.send_text(bridge_request(page_id, R"({"action":"open"})")));
    auto forwarded = page.read();  // the request now waits for the page's answer
    ASSERT_TRUE(forwarded);
    auto request_id = request_id_of(*forwarded);
    WsClient first("/ready"), second("/ready");
    // Both waiters must be registered before the stop, because the log is later expected to report
    // exactly two.
    ASSERT_TRUE(tov_.log_count_reaches("READY_HANDLER: registered", 2));

    if (by_end_of_input) {
        tov_.close_stdin();
    } else {
        tov_.stop();
    }

    for (auto* waiter : {&first, &second}) {
        EXPECT_TRUE(waiter->wait_closed());
        // The waiters must be closed by a proper WebSocket close frame and not just by a lost TCP
        // connection.
        EXPECT_TRUE(waiter->got_close_frame());
    }
    std::vector<std::string> to_mcp;
    EXPECT_TRUE(mcp.wait_closed(test_support::kEventLimit, &to_mcp));
    // The program may or may not get the failed answer before its connection ends.
    const std::string channel_closed = R"({"action":"client/response","error":"client response channel closed",)"
                                       R"("request_id":)" + json_text(request_id) + R"(,"success":false})";
    // If anything arrived, it must be this one message and nothing more.
    if (!to_mcp.empty()) {
        EXPECT_EQ(to_mcp, std::vector<std::string>{channel_closed});
    }
    EXPECT_TRUE(page.wait_closed());

    // Only the command is acknowledged with a stopping line; after an end of input the stopped
    // line comes directly.
    if (!by_end_of_input) {
        EXPECT_EQ(tov_.next_line(), R"({"event":"stopping"})");
    }
    EXPECT_EQ(tov_.next_line(), R"({"code":0,"event":"stopped"})");
    // Read once the stopped line is in: what was logged before it.
    const auto log = tov_.log();
    // The numbers follow from the setup above: one request without an answer, one page, one MCP
    // program and two waiters.
    for (std::string line : {"WS_SHUTDOWN: clearing 1 pending bridge request(s)",
                             "WS_SHUTDOWN: closing 1 websocket connection(s)",
                             "WS_SHUTDOWN: closing 1 mcp websocket connection(s)",
                             "WS_SHUTDOWN: closing 2 ready waiter(s)", "WS_SHUTDOWN: all handlers drained"})
        EXPECT_NE(log.find(line), std::string::npos) << line << '\n' << log;
    // Two cleanups in all and two with the shutdown reason: each waiter is cleaned up once, and
    // neither is logged as notified or closed by its client.
    EXPECT_EQ(lines_with(log, "READY_HANDLER: cleanup").size(), 2u);
    EXPECT_EQ(lines_with(log, "reason=server_shutdown").size(), 2u) << log;
    auto status = tov_.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(tov_.next_line(), std::nullopt);
}

// Bool() runs the test with false and then true, which the lambda turns into readable names.
INSTANTIATE_TEST_SUITE_P(Table, StopWithConnections, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "EndOfInput" : "StopCommand"; });

}  // namespace
}  // namespace vantrel::testing
