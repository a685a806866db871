// The local file operations through both doors, the HTTP routes and the "/ws" request kinds,
// against the real tov-subsystem.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/value.h"
#include "support/event_wait.h"
#include "support/net_clients.h"
#include "support/temp_dir.h"
#include "support/tov_process.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Every test gets a new server process and its own temporary folder, so tests share no files. The
// tests check both the answer and what is on disk afterwards, because an answer alone does not
// show what the operation did.
class FileRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the server is constructed, because the path goes into the environment the
        // process is started with.
        opener_log_ = dir_ / "opener.log";
        tov_.emplace(TovOptions{.env = {{"VANTREL_OPENER", VANTREL_FAKE_OPENER},
                                        {"FAKE_OPENER_LOG", opener_log_.string()}}});
        // A fatal failure here makes the framework skip the test body, so no test sends requests
        // to a server that is not ready. TearDown still runs.
        ASSERT_TRUE(tov_->wait_ready());
    }
    void TearDown() override {
        // Ends the server object while dir_ still exists, since the server works on files inside
        // that folder.
        tov_.reset();
    }
    // A file that is missing or cannot be opened gives an empty string, the same as an empty file.
    // The opener test relies on this to poll a log that may not exist yet.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    HttpResult post(std::string_view route, const json::Value& body) {
        return http_request("POST", std::string(route), {{"Content-Type", "application/json"}}, json::write(body));
    }

    TempDir dir_{"tov-files"};
    fs::path opener_log_;
    // Optional because the options need opener_log_, which is known once SetUp runs. Declared
    // after dir_, so it would also be destroyed before it.
    std::optional<TovProcess> tov_;
};

TEST_F(FileRoutes, SaveReadListAndRemoveOverHttp) {
    // Nothing here creates "sub": the save has to make the parent folder itself.
    auto file = dir_ / "sub" / "data.json";
    auto saved = post("/api/ifs/save", {{"path", file.string()}, {"content", {{"b", 1}, {"a", {1, 2}}}}});
    EXPECT_EQ(saved.result_int(), 200);
    EXPECT_EQ(saved.body(), "");
    auto text = read(file);
    EXPECT_NE(text.find("\"a\""), std::string::npos);
    EXPECT_NE(text.find('\n'), std::string::npos) << "indented";

    // The raw save writes the string as it is, without the quotes a JSON string would have.
    auto raw = post("/api/ifs/save_raw", {{"path", (dir_ / "raw.txt").string()}, {"content", "plain text"}});
    EXPECT_EQ(raw.result_int(), 200);
    EXPECT_EQ(read(dir_ / "raw.txt"), "plain text");

    auto loaded = post("/api/ifs/file", {{"kind", "file"}, {"path", (dir_ / "raw.txt").string()}});
    EXPECT_EQ(loaded.result_int(), 200);
    EXPECT_EQ(loaded[boost::beast::http::field::content_type], "text/plain; charset=utf-8");
    EXPECT_EQ(loaded.body(), "plain text");
    auto bytes = post("/api/ifs/bin", {{"kind", "file"}, {"path", (dir_ / "raw.txt").string()}});
    EXPECT_EQ(bytes[boost::beast::http::field::content_type], "application/octet-stream");
    EXPECT_EQ(bytes.body(), "plain text");
    // A missing file is not an error on this route: it answers 200 with an empty body, just as an
    // empty file would.
    auto missing = post("/api/ifs/file", {{"kind", "file"}, {"path", (dir_ / "none").string()}});
    EXPECT_EQ(missing.result_int(), 200);
    EXPECT_EQ(missing.body(), "");

    auto listing = post("/api/ifs", {{"kind", "folder"}, {"path", dir_.path().string()}});
    EXPECT_EQ(listing.result_int(), 200);
    EXPECT_EQ(listing[boost::beast::http::field::content_type], "application/json");
    EXPECT_NE(listing.body().find("\"name\":\"raw.txt\""), std::string::npos) << listing.body();
    // Compared as text, because parsing would hide the order of the members. The socket sends the
    // same entries with sorted keys, starting at "childNodes".
    EXPECT_TRUE(listing.body().starts_with("[{\"type\":")) << "declaration order";

    // The folder still holds data.json, so the removal has to be recursive.
    auto removed = post("/api/ifs/remove", {{"path", (dir_ / "sub").string()}});
    EXPECT_EQ(removed.result_int(), 200);
    EXPECT_FALSE(fs::exists(dir_ / "sub"));
    auto gone = post("/api/ifs/remove", {{"path", (dir_ / "sub").string()}});
    EXPECT_EQ(gone.result_int(), 400);
    EXPECT_EQ(gone[boost::beast::http::field::content_type], "application/json");
    EXPECT_EQ(gone.body(), json::write(json::Value{{"message", "path does not exist: " + (dir_ / "sub").string()}}));

    // A body without "path" gets 422, which keeps a malformed request apart from an operation that
    // failed with 400.
    auto unreadable_body = post("/api/ifs/remove", json::Value::object());
    EXPECT_EQ(unreadable_body.result_int(), 422);
}

TEST_F(FileRoutes, OpenHandsThePathToTheOpenerAsOneArgument) {
    // A shell would split this name at the blanks and start a second command at the semicolon.
    auto target = dir_ / "a file; rm -rf x.txt";
    std::ofstream(target) << "x";
    auto opened = post("/api/ifs/open", {{"kind", "file"}, {"path", target.string()}});
    EXPECT_EQ(opened.result_int(), 200) << opened.body();
    // The opener runs apart from the answer: its record comes when it does.
    test_support::poll_until(test_support::kEventLimit, [&] { return !read(opener_log_).empty(); });
    // A regular file opens its folder.
    EXPECT_EQ(read(opener_log_), dir_.path().string() + "\n");
}

TEST_F(FileRoutes, TheSameOperationsOverTheClientSocket) {
    WsClient page("/ws");
    // The server speaks first on this socket. Without this read, the first ask would return that
    // message and every later reply would be off by one.
    ASSERT_TRUE(page.read());
    // Returns the next message whatever it is, so requests must go one at a time. The id in the
    // expected text shows which request was answered.
    auto ask = [&](const std::string& id, const std::string& type, const json::Value& payload) {
        page.send_text(json::write(json::Value{{"id", id}, {"type", type}, {"payload", payload}}));
        return page.read();
    };
    auto file = dir_ / "w.txt";
    // A content that is not a string is saved as its JSON text: the number 42 becomes the two
    // characters "42".
    EXPECT_EQ(ask("1", "ifsrawsave", {{"path", file.string()}, {"content", 42}}), R"({"value":null,"id":"1"})");
    EXPECT_EQ(read(file), "42");
    EXPECT_EQ(ask("2", "ifsload", {{"kind", "file"}, {"path", file.string()}}), R"({"value":"42","id":"2"})");
    // Bytes travel as a JSON array of numbers: '4' is 52 and '2' is 50.
    EXPECT_EQ(ask("3", "ifsbin", {{"kind", "file"}, {"path", file.string()}}), R"({"value":[52,50],"id":"3"})");
    auto listing = ask("4", "ifs", {{"kind", "folder"}, {"path", dir_.path().string()}});
    ASSERT_TRUE(listing);
    EXPECT_TRUE(listing->starts_with(R"({"value":[{"childNodes":)")) << *listing << " (sorted keys)";
    // The socket has no status code, so a failure arrives as an "error" object inside the value,
    // under the same id.
    EXPECT_EQ(ask("5", "ifsremove", {{"path", (dir_ / "nope").string()}}),
              R"({"value":{"error":"path does not exist: )" + (dir_ / "nope").string() + R"("},"id":"5"})");
}

// A path holding a NUL byte would reach the system cut short, naming another file than the one
// sent. Every file operation, through either door, refuses it with what it answers for a path
// that names no file, and touches nothing.
TEST_F(FileRoutes, APathWithANulByteNamesNoFile) {
    const auto secret = dir_.write("data/secret.txt", "secret");
    // Built from a count and a character, because a literal "\0" converted to a string would stop
    // at the NUL and come out empty.
    const std::string nul(1, '\0');
    // Cut at the NUL, this names secret.txt itself: a load would return "secret" and a remove
    // would delete the file.
    const std::string cut_short = secret.string() + nul + "/ignored";
    // Cut short, this is secret.txt again, so a raw save would overwrite it instead of making a
    // neighbour.
    const std::string beside = secret.string() + nul + ".bak";
    const std::string in_new_folder = (dir_ / "data/made").string() + nul + "/x.json";  // data/made would be made
    const std::string invalid = "Invalid argument (os error 22)";
    const std::string not_there = "path does not exist: " + cut_short;

    struct Case {
        std::string route;  // the HTTP route
        std::string kind;   // the "/ws" request kind of the same operation
        json::Value body;
        int status;
        std::string http_body;
        std::string ws_value;  // the "/ws" reply's value, as JSON text
    };
    // Both doors report the same text under different keys, "message" over HTTP and "error" over
    // the socket.
    const auto error_object = [](const std::string& text) { return json::write(json::Value{{"message", text}}); };
    const auto ws_error = [](const std::string& text) { return json::write(json::Value{{"error", text}}); };
    // Loads and listings answer as for something missing or empty, while remove says the path does
    // not exist. The others report an invalid argument, with download using 406 and plain text.
    // The "%00" row holds those three characters literally and must not be decoded into a NUL.
    const std::vector<Case> cases = {
        {"/api/ifs/file", "ifsload", {{"kind", "file"}, {"path", cut_short}}, 200, "", R"("")"},
        {"/api/ifs/file", "ifsload", {{"kind", "file"}, {"path", secret.string() + "%00/ignored"}}, 200, "", R"("")"},
        {"/api/ifs/bin", "ifsbin", {{"kind", "file"}, {"path", cut_short}}, 200, "", "[]"},
        {"/api/ifs", "ifs", {{"kind", "folder"}, {"path", (dir_ / "data").string() + nul + "/x"}}, 200, "[]", "[]"},
        {"/api/ifs/save", "ifssave", {{"path", in_new_folder}, {"content", 1}}, 400, error_object(invalid),
         ws_error(invalid)},
        {"/api/ifs/save_raw", "ifsrawsave", {{"path", beside}, {"content", "overwritten"}}, 400, error_object(invalid),
         ws_error(invalid)},
        {"/api/ifs/open", "ifsopen", {{"kind", "file"}, {"path", cut_short}}, 400, error_object(invalid),
         ws_error(invalid)},
        {"/api/ifs/download", "ifsdownload",
         {{"path", beside}, {"file", "x"}, {"host", "http://127.0.0.1:9"}, {"cookie", ""}}, 406, invalid,
         ws_error(invalid)},
        {"/api/ifs/remove", "ifsremove", {{"path", cut_short}}, 400, error_object(not_there), ws_error(not_there)},
    };

    WsClient page("/ws");
    ASSERT_TRUE(page.read());
    // Both doors run on the same files with no reset between rows, so damage done by one row stays
    // visible to the checks after the loop.
    for (const auto& c : cases) {
        auto answer = post(c.route, c.body);
        EXPECT_EQ(answer.result_int(), c.status) << c.route << " " << json::write(c.body);
        EXPECT_EQ(answer.body(), c.http_body) << c.route << " " << json::write(c.body);
        page.send_text(json::write(json::Value{{"id", "n"}, {"type", c.kind}, {"payload", c.body}}));
        // ws_value is pasted in unquoted, so an empty string has to be written in the table as two
        // quote characters.
        EXPECT_EQ(page.read(), R"({"value":)" + c.ws_value + R"(,"id":"n"})") << c.kind << " " << json::write(c.body);
    }
    EXPECT_EQ(read(secret), "secret");
    std::vector<std::string> left;
    // Catches a "made" folder or a ".bak" file left behind. With one expected entry, the
    // unspecified order of the iterator does not matter.
    for (const auto& entry : fs::directory_iterator(dir_ / "data")) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"secret.txt"});
    // The log lies outside "data", so the listing above would not show that the opener had run.
    EXPECT_FALSE(fs::exists(opener_log_)) << read(opener_log_);
}

}  // namespace
}  // namespace vantrel::testing
