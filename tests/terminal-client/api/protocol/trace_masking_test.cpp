// What the debug log shows of a session: the protocol's trace events with the session id, the
// cookie and hidden field contents masked.
#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include "api/protocol/key_form.h"
#include "api/protocol/protocol_log_masking.h"
#include "api/protocol/screen_protocol.h"
#include "fakes/ostrel_server/fake_ostrel_server_process.h"
#include "main/log_line_sink.h"
#include "main/trace_log.h"
#include "protocol_test_support.h"
#include "support/temp_dir.h"

namespace tuiostrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::field;
using test::make_app;

// Runs a session with tracing on and reads the log file back, to check that the session id,
// cookies and hidden field contents are masked while the rest stays readable. The fixture sends
// the trace events through a real logger and LogLineSink into a file in a temporary directory, and
// log_text() returns what has arrived there. The tests at the end call the masking functions
// directly.
constexpr const char* kMaskedSession = "Zq9-SESSION-77";

class TraceMaskingTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = dir_ / "trace.log";
        int fd = ::open(log_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        auto logger = std::make_shared<spdlog::logger>("test", std::make_shared<LogLineSink>(fd));
        // A new spdlog logger starts at the info level, which would drop the trace events.
        logger->set_level(spdlog::level::trace);
        std::string warnings;
        // The installed trace log is shared by the whole process, so one that is still there is
        // removed before this test puts in its own.
        trace::uninstall_for_tests();
        ASSERT_TRUE(trace::install(logger, trace::filter_from_text("trace", warnings)));
    }
    void TearDown() override {
        trace::uninstall_for_tests();
    }

    [[nodiscard]] std::string log_text() const {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    vantrel::testing::TempDir dir_{"ostrel-trace"};
    fs::path log_;
};

TEST_F(TraceMaskingTest, SessionCookieAndHiddenFieldsNeverReachTheLog) {
    // PW has the hidden attribute "27" and USER the visible "20", so a single reply shows both
    // treatments.
    const json hidden_screen = {{"csrLin", 1},
                                {"input", json::array({{{"id", "PW"}, {"atr", "27"}, {"dta", "server-pw-value"}},
                                                       {{"id", "USER"}, {"atr", "20"}, {"dta", "alice"}}})}};
    // The closing reply repeats the session id in its body, so masking has to cover replies as
    // well as addresses and headers.
    vantrel::test_support::FakeOstrelServer server(
        dir_.path(), {{"session", kMaskedSession},
                      {"screens", json::array({{{"reply", hidden_screen}}, {{"reply", {{"close", true}, {"session", kMaskedSession}}}}})}});
    App app = make_app(server.origin());
    // Without debug mode nothing is traced, as the next test shows.
    app.debug = true;
    ASSERT_TRUE(sign_on(app));
    ASSERT_TRUE(fetch_data(app, {}));
    // These stand for typed input. The values differ from the server's, so the key form carries
    // both into the log.
    app.fields = {field("PW", "typed-secret", "27"), field("USER", "bob")};
    auto namer = [](const AppKeyCode&) { return std::string("Enter"); };
    ASSERT_TRUE(fetch_data(app, build_key_form(app, AppKeyEvent{.code = {.kind = AppKeyCodeKind::Enter}}, namer)));
    ASSERT_TRUE(send_ping(app));

    std::string text = log_text();
    for (const char* secret : {kMaskedSession, "typed-secret", "server-pw-value"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " is in the log:\n" << text;
    // The events are there, with what is not secret.
    for (const char* expected : {"Initializing start: ", "Initializing response", "Fetching data start: ",
                                 "Fetch data request url=http://127.0.0.1:", "\"ses2.win.USER\": \"bob\"",
                                 "\"ses2.win.PW\": \"***\"", "Fetch data payload response=Object {",
                                 "String(\"alice\")", " result=\"{\\n  \\\"close\\\": true,", "Ping end: "})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " is not in the log:\n" << text;
}

TEST_F(TraceMaskingTest, NothingIsWrittenOutsideDebugMode) {
    vantrel::test_support::FakeOstrelServer server(dir_.path(), {{"session", kMaskedSession}});
    App app = make_app(server.origin());
    ASSERT_TRUE(sign_on(app));
    EXPECT_EQ(log_text(), "");
}

TEST(LogMasking, MasksTheSessionInEveryForm) {
    // The id "a b" occurs as it is in the path and form-encoded as "a+b" in the query; both have
    // to go.
    EXPECT_EQ(mask_session("http://h/a b/x?session=a+b", "a b"), "http://h/***/x?session=***");
    EXPECT_EQ(mask_session("unchanged", ""), "unchanged");
    // A cookie header loses its whole value, not just the id in it, and other headers pass
    // unchanged.
    EXPECT_EQ(masked_header_fields({{"set-cookie", "sys_sesid=X; path=/"}, {"date", "today"}}),
              (std::vector<std::pair<std::string, std::string>>{{"set-cookie", "***"}, {"date", "today"}}));
}

TEST(LogMasking, HiddenAttributesAreExactlyTheFourCodes) {
    for (const char* hidden : {"27", "2F", "37", "3F"}) EXPECT_TRUE(is_hidden_display_attribute(hidden)) << hidden;
    // The match is exact: lower case "2f" and "27 " with a trailing blank count as visible.
    for (const char* shown : {"20", "2f", "27 ", "", "3E"}) EXPECT_FALSE(is_hidden_display_attribute(shown)) << shown;
}

}  // namespace
}  // namespace tuiostrel
