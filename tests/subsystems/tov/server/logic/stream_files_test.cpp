// Stream files fetched from, opened from and sent back to the fake remote server.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/scoped_env.h"
#include "runtime/blocking.h"
#include "fakes/fake_remote_server_process.h"
#include "support/file_contents.h"
#include "subsystems/tov/server/logic/stream_files.h"
#include "support/temp_dir.h"

namespace vantrel::tov {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;
using Json = nlohmann::json;
using test_support::ScopedEnv;

// Drives one operation to its end on the calling thread. io.run() returns once the operation and
// its handler are done, so the result is set by then; an exception rethrown in the handler leaves
// through io.run() into the test.
template <class T>
T run(boost::asio::awaitable<T> operation) {
    boost::asio::io_context io;
    std::optional<T> result;
    boost::asio::co_spawn(io, std::move(operation), [&](std::exception_ptr error, T value) {
        if (error) std::rethrow_exception(error);
        result = std::move(value);
    });
    io.run();
    return std::move(*result);
}

// Answers the download only. The method is part of the route, so an upload needs a route of its
// own in the tests that expect one.
const Json kReadRoute = {{"method", "GET"}, {"prefix", "/nx4-services/hubGate.aspx"}, {"body", "remote content"}};

// Gives each test its own folder, fake server and environment, so downloads, the opener script and
// the requests seen belong to that test alone. Members are destroyed in reverse order of
// declaration, which the order below relies on.
class StreamFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Puts the download folder inside the test folder, so that downloads() names it and the
        // user's real data is untouched.
        data_env_.emplace("XDG_DATA_HOME", (dir_ / "data").string());
        // Only the path is set here. The script itself exists once a test calls set_opener;
        // without that call the opener cannot be started.
        opener_env_.emplace("VANTREL_OPENER", (dir_ / "opener").string());
        // A proxy set on the developer's machine would otherwise get the requests meant for the
        // fake server. Both spellings are covered, as both are in use.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) proxy_env_.emplace_back(name, std::nullopt);
        server_.emplace(dir_.path());
        // The pool belongs to the fixture, so the executor has to be set anew for each test before
        // any operation runs.
        rt::set_blocking_executor(pool_.get_executor());
    }
    void TearDown() override {
        server_.reset();
    }

    // The desktop opener: a script that gets the path as $1.
    void set_opener(const std::string& body) const {
        // Replaces any earlier script. The body runs under /bin/sh, and its exit status and what
        // it does to "$1" play the part of the user's editor.
        write_file(dir_ / "opener", "#!/bin/sh\n" + body + "\n");
        ::chmod((dir_ / "opener").c_str(), 0755);
    }
    [[nodiscard]] fs::path downloads() const { return dir_ / "data" / "Vantrel" / "Downloads"; }
    // Leaving `edit` unset is not the same as false: unset only opens the file, while either value
    // selects edit mode.
    [[nodiscard]] FileQuery query(std::string file, std::optional<bool> edit = std::nullopt) const {
        FileQuery q;
        q.file = std::move(file);
        q.host = server_->origin();
        q.cookie = "sys_sesid=abc";
        q.edit = edit;
        return q;
    }
    // Leaves out the GET that fetched the file, so an empty result means that nothing was
    // uploaded.
    [[nodiscard]] std::vector<Json> posts() const {
        std::vector<Json> out;
        for (auto& r : server_->requests())
            if (r["method"] == "POST") out.push_back(r);
        return out;
    }

    // Declared first and so removed last, after everything that may still use files in it.
    vantrel::testing::TempDir dir_{"stream-files"};
    std::optional<ScopedEnv> data_env_;
    std::optional<ScopedEnv> opener_env_;
    // A list builds each entry in place and never moves it, so a guard needs neither copy nor
    // move.
    std::list<ScopedEnv> proxy_env_;
    std::optional<test_support::FakeRemoteServer> server_;
    // Declared last and so destroyed first: its destructor joins the threads, and no blocking work
    // is left when the folder goes.
    boost::asio::thread_pool pool_{2};
};

// --- download_stream_file ---

TEST_F(StreamFilesTest, DownloadStoresTheBodyAtTheDecodedPath) {
    server_->set_routes(Json::array({kReadRoute}));
    // The local path arrives like a URL: the part from "?" is cut and %20 decoded, giving "out
    // file.txt". The remote path is plain text and gets encoded, so "a b.txt" is requested as
    // "a%20b.txt".
    IfsDownload request{(dir_ / "out%20file.txt?ignored=1").string(), "/QSYS.LIB/a b.txt", server_->origin(), "sys_sesid=abc; x=1"};
    auto done = run(download_stream_file(request));
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(read_file(dir_ / "out file.txt"), "remote content");
    auto seen = server_->requests();
    // Checked with ASSERT because the lines below index the first request; it also shows that the
    // file is fetched once.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["target"], "/nx4-services/hubGate.aspx?func=readstmf&file=%2FQSYS.LIB%2Fa%20b.txt");
    EXPECT_EQ(seen[0]["cookie"], "sys_sesid=abc; x=1");
}

// One way a download can fail, with the start of the error text. `file_name` picks the target: the
// existing file, a folder that is missing, or the folder itself.
struct DownloadFailure {
    std::string name;
    Json route;
    std::string file_name;  // below the test folder
    std::string cookie;
    std::string message_start;
};

void PrintTo(const DownloadFailure& c, std::ostream* os) { *os << c.name; }

class DownloadFails : public StreamFilesTest, public ::testing::WithParamInterface<DownloadFailure> {};

TEST_P(DownloadFails, AndLeavesTheOldFile) {
    const auto& c = GetParam();
    server_->set_routes(Json::array({c.route}));
    // The old file sits in a folder of its own, so that counting the entries there reveals a
    // partial or temporary file left beside it.
    fs::create_directory(dir_ / "old");
    write_file(dir_ / "old" / "kept.txt", "old content");
    IfsDownload request{(dir_ / c.file_name).string(), "f.txt", server_->origin(), c.cookie};
    auto done = run(download_stream_file(request));
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().message.starts_with(c.message_start)) << done.error().message;
    EXPECT_EQ(read_file(dir_ / "old" / "kept.txt"), "old content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "old"), {}), 1);  // no temporary file left
}

// The first three fail in the server's answer, the fourth when the header is built, the last two
// at the local target. 299 + 300 gives 599, a status without a standard reason phrase, so the text
// carries a placeholder. A line break in the cookie would end the header line and is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadFails,
    ::testing::Values(
        DownloadFailure{"NotFound", {{"prefix", "/"}, {"status", 404}}, "old/kept.txt", "", "Download failed: 404 Not Found"},
        DownloadFailure{"UnknownStatus", {{"prefix", "/"}, {"status", 299 + 300}}, "old/kept.txt", "", "Download failed: 599 <unknown status code>"},
        DownloadFailure{"BrokenBody", Json{{"prefix", "/"}, {"body", "part"}, {"truncate", true}}, "old/kept.txt", "", "error reading response body"},
        DownloadFailure{"CookieWithLineBreak", kReadRoute, "old/kept.txt", "a\r\nb", "invalid value for header `Cookie`"},
        DownloadFailure{"MissingFolder", kReadRoute, "missing/x.txt", "", "No such file or directory (os error 2)"},
        DownloadFailure{"TargetIsAFolder", kReadRoute, "old", "", "Is a directory (os error 21)"}),
    [](const auto& info) { return info.param.name; });

// --- open_remote_file without edit ---

TEST_F(StreamFilesTest, OpenStoresTheCopyAndHandsItToTheOpener) {
    server_->set_routes(Json::array({kReadRoute}));
    // Appends instead of overwriting, so a second start of the opener would show as a second line
    // in the log.
    set_opener("printf '%s\\n' \"$1\" >> \"" + (dir_ / "opened.log").string() + "\"");
    auto answer = run(open_remote_file(query("/home/dev/report.txt")));
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_TRUE(answer->success);
    EXPECT_EQ(answer->message, "");
    EXPECT_EQ(read_file(downloads() / "report.txt"), "remote content");
    EXPECT_EQ(server_->requests().at(0)["cookie"], "sys_sesid=abc");
    // The opener runs on its own; wait (bounded) for it to record its argument.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Ends at the first non-empty read, or after 20 s at the latest; the comparison below then
    // fails instead of the test hanging.
    while (read_file(dir_ / "opened.log").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(read_file(dir_ / "opened.log"), (downloads() / "report.txt").string() + "\n");
    // Without edit mode the copy is only shown, never sent back.
    EXPECT_TRUE(posts().empty());
}

TEST_F(StreamFilesTest, HostAndCookieComeFromTheHeadersWhenTheQueryHasNone) {
    server_->set_routes(Json::array({kReadRoute}));
    set_opener("exit 0");
    FileQuery q;
    q.file = "a.txt";
    // The host header names a port other than the fake's, so success proves that the referer is
    // preferred. Its trailing slash is cut before the path is appended.
    auto answer = run(open_remote_file(q, {.host = "127.0.0.1:1", .referer = server_->origin() + "/", .cookie = "c=1"}));
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_TRUE(answer->success);
    EXPECT_EQ(server_->requests().at(0)["cookie"], "c=1");
}

// One way opening can fail. `reaches_server` tells failures found before any request from those in
// the server's answer.
struct OpenFailure {
    std::string name;
    Json route;
    std::optional<std::string> file;
    std::optional<std::string> host;  // "@": the fake's origin
    std::string cookie;
    std::string message_start;
    bool reaches_server;
};

void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.name; }

class OpenFails : public StreamFilesTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(OpenFails, WithSuccessFalse) {
    const auto& c = GetParam();
    server_->set_routes(Json::array({c.route}));
    set_opener("exit 0");
    fs::create_directories(downloads());
    // Stands for a copy from an earlier opening; a failed one must leave it as it was.
    write_file(downloads() / "f.txt", "earlier copy");
    FileQuery q;
    q.file = c.file;
    // The fake's origin is known only once the server runs, while the case table is built before
    // that; "@" holds its place until here.
    q.host = c.host == "@" ? std::optional(server_->origin()) : c.host;
    q.cookie = c.cookie;
    // Edit mode makes the missing upload meaningful: a failure while fetching has to stop before
    // the opener and the upload.
    q.edit = true;
    auto answer = run(open_remote_file(q));
    // These failures are no error of the call: it returns an answer with success false and the
    // reason in the message.
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_FALSE(answer->success);
    EXPECT_TRUE(answer->message.starts_with(c.message_start)) << answer->message;
    // Every text starts with an empty one, so a case that expects no message needs this exact
    // check.
    if (c.message_start.empty()) {
        EXPECT_EQ(answer->message, "");
    }
    EXPECT_EQ(!server_->requests().empty(), c.reaches_server);
    EXPECT_TRUE(posts().empty());
    EXPECT_EQ(read_file(downloads() / "f.txt"), "earlier copy");
}

// An empty host leaves only a path, which is no absolute URL. "/x/" has an empty last segment, so
// the target would be the download folder itself; that is noticed before a request is sent. A
// broken body gives an empty message, unlike the other failures after a request.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFails,
    ::testing::Values(
        OpenFailure{"NoFile", kReadRoute, std::nullopt, "@", "", "", false},
        OpenFailure{"NotFound", {{"prefix", "/"}, {"status", 404}}, "/x/f.txt", "@", "", "Server error: 404 Not Found", true},
        OpenFailure{"BrokenBody", {{"prefix", "/"}, {"body", "abc"}, {"truncate", true}}, "/x/f.txt", "@", "", "", true},
        OpenFailure{"NoHost", kReadRoute, "/x/f.txt", std::nullopt, "", "Request error: invalid URL", false},
        OpenFailure{"NotHttp", kReadRoute, "/x/f.txt", "ftp://127.0.0.1:1", "", "Request error: URL scheme is not allowed: ftp", false},
        OpenFailure{"CookieWithControlByte", kReadRoute, "/x/f.txt", "@", "a=\x01", "Request error: invalid value for header `Cookie`", false},
        OpenFailure{"FileEndsWithSlash", kReadRoute, "/x/", "@", "", "File error: Is a directory (os error 21)", false}),
    [](const auto& info) { return info.param.name; });

// --- open_remote_file in edit mode ---

class EditRoundTrip : public StreamFilesTest, public ::testing::WithParamInterface<bool> {};

// Runs with edit true and with edit false and expects the same upload from both: what counts is
// that the value is present.
TEST_P(EditRoundTrip, UploadsTheEditedFileAndDropsTheCopy) {
    server_->set_routes(Json::array(
        {kReadRoute,
         {{"method", "POST"}, {"prefix", "/nx4-services/hubgate.aspx?action=movestmf"},
          {"headers", {{"Content-Type", "text/plain; charset=latin1"}}}, {"body_hex", "5361766564e9"}}}));
    set_opener("printf ' edited' >> \"$1\"");
    // The blanks around the path tell trimmed uses from untrimmed ones: the part is named by the
    // trimmed path, while the local file and its upload name keep the trailing blank.
    auto answer = run(open_remote_file(query("  /home/dev/Report.TXT ", GetParam())));
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_TRUE(answer->success);
    // The reply's charset is honoured: the latin1 byte E9 ends up as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(answer->message, "Saved\xC3\xA9");
    auto up = posts();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0]["cookie"], "sys_sesid=abc");
    ASSERT_EQ(up[0]["parts"].size(), 1u);
    EXPECT_EQ(up[0]["parts"][0]["name"], "/home/dev/Report.TXT");
    EXPECT_EQ(up[0]["parts"][0]["filename"], "Report.TXT ");
    EXPECT_EQ(up[0]["parts"][0]["content_type"], "application/octet-stream");  // "TXT " is no known extension
    EXPECT_EQ(up[0]["parts"][0]["body"], "remote content edited");
    // After an accepted upload the local copy is removed; the tests below show that it stays when
    // the upload is refused.
    EXPECT_FALSE(fs::exists(downloads() / "Report.TXT "));
}

INSTANTIATE_TEST_SUITE_P(EditTrueOrFalse, EditRoundTrip, ::testing::Bool());

// The extension is matched without regard to case, so "Txt" gives text/plain.
TEST_F(StreamFilesTest, EditUploadsWithTheMediaTypeOfTheExtension) {
    server_->set_routes(Json::array({kReadRoute, {{"method", "POST"}, {"prefix", "/"}, {"body", "ok"}}}));
    set_opener("printf 'x' >> \"$1\"");
    auto answer = run(open_remote_file(query("/d/notes.Txt", true)));
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(answer->message, "ok");
    EXPECT_EQ(posts().at(0)["parts"][0]["content_type"], "text/plain");
}

// The opener leaves the file as it was, so nothing is sent although a POST route stands ready. The
// copy stays in the download folder.
TEST_F(StreamFilesTest, EditWithoutChangesUploadsNothing) {
    server_->set_routes(Json::array({kReadRoute, {{"method", "POST"}, {"prefix", "/"}, {"body", "ok"}}}));
    set_opener("exit 0");
    auto answer = run(open_remote_file(query("/d/view.txt", true)));
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_TRUE(answer->success);
    EXPECT_EQ(answer->message, "");
    EXPECT_TRUE(posts().empty());
    EXPECT_EQ(read_file(downloads() / "view.txt"), "remote content");
}

TEST_F(StreamFilesTest, EditWithAFailingOpenerReportsItAndUploadsNothing) {
    server_->set_routes(Json::array({kReadRoute, {{"method", "POST"}, {"prefix", "/"}, {"body", "ok"}}}));
    // The file is changed before the failing exit, so the missing upload is due to the exit status
    // and not to an unchanged file.
    set_opener("printf 'x' >> \"$1\"; exit 3");
    auto answer = run(open_remote_file(query("/d/f.txt", true)));
    ASSERT_TRUE(answer) << answer.error().message;
    // A failing opener still counts as success, since the file was fetched and opened; the failure
    // appears in the message only.
    EXPECT_TRUE(answer->success);
    EXPECT_EQ(answer->message, "the opener failed: exit status: 3");
    EXPECT_TRUE(posts().empty());
}

TEST_F(StreamFilesTest, EditWithAMissingOpenerFails) {
    server_->set_routes(Json::array({kReadRoute}));
    auto answer = run(open_remote_file(query("/d/f.txt", true)));  // no opener script written
    ASSERT_TRUE(answer) << answer.error().message;
    // An opener that cannot be started is a failure, unlike one that starts and exits with an
    // error.
    EXPECT_FALSE(answer->success);
    EXPECT_EQ(answer->message, "");
}

TEST_F(StreamFilesTest, UploadAnsweredWithoutTwoHundredIsDescribed) {
    server_->set_routes(Json::array({kReadRoute,
                                     {{"method", "POST"}, {"prefix", "/"}, {"status", 201}, {"headers", {{"X-Id", "7"}}}}}));
    set_opener("printf 'x' >> \"$1\"");
    auto answer = run(open_remote_file(query("/d/f.txt", true)));
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_FALSE(answer->success);
    // The text lists the address, the status and the headers in the order received, with names in
    // lower case: "X-Id" appears as "x-id".
    EXPECT_EQ(answer->message, "Response { url: \"" + server_->origin() +
                                   "/nx4-services/hubgate.aspx?action=movestmf\", status: 201, headers: "
                                   "{\"x-id\": \"7\", \"content-length\": \"0\", \"connection\": \"close\"} }");
    EXPECT_EQ(read_file(downloads() / "f.txt"), "remote contentx");  // kept for another try
}

TEST_F(StreamFilesTest, UploadWhoseReplyIsOverTheLimitFails) {
    server_->set_routes(Json::array(
        {kReadRoute, {{"method", "POST"}, {"prefix", "/"}, {"body", "ok"}, {"pad_to", kStreamFileReplyLimit + 1}}}));
    set_opener("printf 'x' >> \"$1\"");
    auto answer = run(open_remote_file(query("/d/f.txt", true)));
    ASSERT_TRUE(answer) << answer.error().message;
    // Gives the size only, since printing an accepted reply would fill the log with its padding.
    ASSERT_FALSE(answer->success) << "a reply of " << answer->message.size() << " bytes was taken";
    EXPECT_EQ(answer->message, "Error on upload");
    EXPECT_EQ(read_file(downloads() / "f.txt"), "remote contentx");  // kept for another try
}

// The file is gone by the time the opener exits, which counts as a change; reading it for the
// upload then fails.
TEST_F(StreamFilesTest, UploadThatCannotBeSentSaysSo) {
    server_->set_routes(Json::array({kReadRoute}));
    set_opener("rm -f \"$1\"");  // the editor removed the file: there is nothing to send
    auto answer = run(open_remote_file(query("/d/f.txt", true)));
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_FALSE(answer->success);
    EXPECT_EQ(answer->message, "Error on upload");
}

TEST_F(StreamFilesTest, ShellCharactersInTheNameReachTheOpenerAsOneArgument) {
    server_->set_routes(Json::array({kReadRoute, {{"method", "POST"}, {"prefix", "/"}, {"body", "ok"}}}));
    fs::path log = dir_ / "args.log";
    // Logs the argument count beside the path: a name split at its blanks would give a number
    // above 1. The appended "x" makes the edit upload.
    set_opener("printf '%s|%s\\n' \"$#\" \"$1\" > \"" + log.string() + "\"; printf 'x' >> \"$1\"");
    // Holds a double quote, both forms of command substitution, a backslash and blanks. If a shell
    // parsed the name, it would be split, altered or partly run.
    const std::string name = "we\"ird $(touch pwned) `id` \\ name.txt";
    auto answer = run(open_remote_file(query("/d/" + name, true)));
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(answer->message, "ok");
    EXPECT_EQ(read_file(log), "1|" + (downloads() / name).string() + "\n");
    // A relative name, because the touch in the file name would create it in the working
    // directory.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_EQ(posts().at(0)["parts"][0]["body"], "remote contentx");
}

}  // namespace
}  // namespace vantrel::tov
