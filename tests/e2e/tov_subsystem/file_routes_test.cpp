// The local file operations through both doors, the HTTP routes and the "/ws" request kinds,
// against the real tov-subsystem.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "base/json/value.h"
#include "support/event_wait.h"
#include "support/net_clients.h"
#include "support/temp_dir.h"
#include "support/tov_process.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

class FileRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        opener_log_ = dir_ / "opener.log";
        tov_.emplace(TovOptions{.env = {{"VANTREL_OPENER", VANTREL_FAKE_OPENER},
                                        {"FAKE_OPENER_LOG", opener_log_.string()}}});
        ASSERT_TRUE(tov_->wait_ready());
    }
    void TearDown() override {
        tov_.reset();
    }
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
    std::optional<TovProcess> tov_;
};

TEST_F(FileRoutes, SaveReadListAndRemoveOverHttp) {
    auto file = dir_ / "sub" / "data.json";
    auto saved = post("/api/ifs/save", {{"path", file.string()}, {"content", {{"b", 1}, {"a", {1, 2}}}}});
    EXPECT_EQ(saved.result_int(), 200);
    EXPECT_EQ(saved.body(), "");
    auto text = read(file);
    EXPECT_NE(text.find("\"a\""), std::string::npos);
    EXPECT_NE(text.find('\n'), std::string::npos) << "indented";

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
    auto missing = post("/api/ifs/file", {{"kind", "file"}, {"path", (dir_ / "none").string()}});
    EXPECT_EQ(missing.result_int(), 200);
    EXPECT_EQ(missing.body(), "");

    auto listing = post("/api/ifs", {{"kind", "folder"}, {"path", dir_.path().string()}});
    EXPECT_EQ(listing.result_int(), 200);
    EXPECT_EQ(listing[boost::beast::http::field::content_type], "application/json");
    EXPECT_NE(listing.body().find("\"name\":\"raw.txt\""), std::string::npos) << listing.body();
    EXPECT_TRUE(listing.body().starts_with("[{\"type\":")) << "declaration order";

    auto removed = post("/api/ifs/remove", {{"path", (dir_ / "sub").string()}});
    EXPECT_EQ(removed.result_int(), 200);
    EXPECT_FALSE(fs::exists(dir_ / "sub"));
    auto gone = post("/api/ifs/remove", {{"path", (dir_ / "sub").string()}});
    EXPECT_EQ(gone.result_int(), 400);
    EXPECT_EQ(gone[boost::beast::http::field::content_type], "application/json");
    EXPECT_EQ(gone.body(), json::write(json::Value{{"message", "path does not exist: " + (dir_ / "sub").string()}}));

    auto unreadable_body = post("/api/ifs/remove", json::Value::object());
    EXPECT_EQ(unreadable_body.result_int(), 422);
}

TEST_F(FileRoutes, OpenHandsThePathToTheOpenerAsOneArgument) {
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
    ASSERT_TRUE(page.read());
    auto ask = [&](const std::string& id, const std::string& type, const json::Value& payload) {
        page.send_text(json::write(json::Value{{"id", id}, {"type", type}, {"payload", payload}}));
        return page.read();
    };
    auto file = dir_ / "w.txt";
    EXPECT_EQ(ask("1", "ifsrawsave", {{"path", file.string()}, {"content", 42}}), R"({"value":null,"id":"1"})");
    EXPECT_EQ(read(file), "42");
    EXPECT_EQ(ask("2", "ifsload", {{"kind", "file"}, {"path", file.string()}}), R"({"value":"42","id":"2"})");
    EXPECT_EQ(ask("3", "ifsbin", {{"kind", "file"}, {"path", file.string()}}), R"({"value":[52,50],"id":"3"})");
    auto listing = ask("4", "ifs", {{"kind", "folder"}, {"path", dir_.path().string()}});
    ASSERT_TRUE(listing);
    EXPECT_TRUE(listing->starts_with(R"({"value":[{"childNodes":)")) << *listing << " (sorted keys)";
    EXPECT_EQ(ask("5", "ifsremove", {{"path", (dir_ / "nope").string()}}),
              R"({"value":{"error":"path does not exist: )" + (dir_ / "nope").string() + R"("},"id":"5"})");
}

}  // namespace
}  // namespace vantrel::testing
