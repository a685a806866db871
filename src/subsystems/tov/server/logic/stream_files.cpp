#include "subsystems/tov/server/logic/stream_files.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include <boost/asio/error.hpp>

#include "base/text/utf8.h"
#include "net/http_client.h"
#include "net/media_types.h"
#include "net/response_description.h"
#include "net/status_reason.h"
#include "runtime/blocking.h"
#include "runtime/spawn/opener.h"
#include "subsystems/tov/agent/session_record.h"
#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/server/logic/file_fingerprint.h"
#include "subsystems/tov/server/logic/request_path.h"

namespace vantrel::tov {

namespace {

namespace fs = std::filesystem;
using Transfer = net::TransferResult<net::Response>;

// A remote server that never answers the connection is given up after a while; transfers
// themselves have no time limit, stream files can be large.
constexpr std::chrono::seconds kConnectTimeout{30};

net::HttpClient new_client() {
    return net::HttpClient(net::ClientOptions{.connect_timeout = kConnectTimeout, .max_body_bytes = kStreamFileReplyLimit});
}

// An exchange that did not complete (its wait was cancelled) reads as a job that never ran.
ErrorOr<Transfer> completed(std::optional<Transfer> transfer) {
    if (!transfer) return make_error("Join error: " + boost::system::error_code(boost::asio::error::operation_aborted).message());
    return std::move(*transfer);
}

bool is_success(long status) { return status >= 200 && status < 300; }

// The local copy of a remote file in the download folder, and its file name.
struct LocalCopy {
    fs::path path;
    std::string name;
};

ServerResponse fail(std::string message = {}) { return ServerResponse{false, std::move(message)}; }

boost::asio::awaitable<ServerResponse> upload(const std::string& host, const std::string& cookie,
                                              const std::string& file, const LocalCopy& copy) {
    net::Request request{
        .method = "POST",
        .url = stream_file_store_url(host),
        .headers = {{"Cookie", cookie}},
        .form = {{std::string(text::trim(file)), copy.name, std::string(net::media_type_for_file_name(copy.name)),
                  copy.path}},
    };
    const net::HttpClient client = new_client();
    auto sent = completed(co_await client.exchange(std::move(request)));
    if (!sent || !*sent) {
        log::warn(kServerLog, "STREAM_FILE: upload failed",
                  {{"error", !sent ? sent.error().message : sent->error().error.message}});
        co_return fail("Error on upload");
    }
    const net::Response& response = **sent;
    if (response.status != 200) co_return fail(net::describe_response(response));
    std::string text = response.text();
    std::error_code ignored;
    fs::remove(copy.path, ignored);
    co_return ServerResponse{true, std::move(text)};
}

}  // namespace

boost::asio::awaitable<ErrorOr<void>> download_stream_file(IfsDownload request) {
    fs::path target = CO_TRY(decode_request_path(request.path));
    net::Request get{.url = stream_file_read_url(request.host, request.file), .headers = {{"Cookie", request.cookie}}};
    const net::HttpClient client = new_client();
    auto done = completed(co_await client.download(std::move(get), target));
    auto response = CO_TRY(std::move(done));
    if (!response) co_return make_error(std::move(response.error().error));
    if (!is_success(response->status))
        co_return make_error("Download failed: " + net::status_with_reason(response->status));
    co_return ErrorOr<void>{};
}

boost::asio::awaitable<ErrorOr<ServerResponse>> open_remote_file(FileQuery query, RemoteFileHeaders headers) {
    const std::string host = choose_remote_host(query, headers);
    const std::string cookie = choose_remote_cookie(query, headers);
    const fs::path data_folder = vantrel_data_folder();
    if (!data_folder.is_absolute()) co_return make_error("Could not find local data dir");
    if (!query.file) co_return fail();
    const std::string& file = *query.file;

    const fs::path folder = data_folder / "Downloads";
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    LocalCopy copy{folder / stream_file_local_name(file), std::string(stream_file_local_name(file))};

    net::Request get{.url = stream_file_read_url(host, file), .headers = {{"Cookie", cookie}}};
    const net::HttpClient client = new_client();
    auto fetched = completed(co_await client.download(std::move(get), copy.path));
    if (!fetched) co_return fail("Request error: " + fetched.error().message);
    if (!*fetched) {
        const net::TransferError& error = fetched->error();
        switch (error.stage) {
            case net::FailureStage::local_file: co_return fail("File error: " + error.error.message);
            case net::FailureStage::request: co_return fail("Request error: " + error.error.message);
            case net::FailureStage::body: co_return fail();
            case net::FailureStage::write_file: co_return make_error(error.error);
        }
    }
    if (long status = (*fetched)->status; !is_success(status))
        co_return fail("Server error: " + net::status_with_reason(status));

    const std::string local_path = text::from_utf8_lossy(copy.path.native());
    if (!query.edit) {
        // Opened and left alone: the answer does not depend on the opener.
        if (auto opened = process::open_with_default_application(local_path); !opened)
            log::warn(kServerLog, "STREAM_FILE: could not start the opener", {{"error", opened.error().message}});
        co_return ServerResponse{true, ""};
    }

    // Edit mode: wait for the opener, then send the file back only when the user changed it, so
    // the server never gets back the copy it just handed out as if it were an edit.
    std::function<ErrorOr<std::optional<FileFingerprint>>()> before_job = [path = copy.path] {
        return ErrorOr<std::optional<FileFingerprint>>(fingerprint_file(path));
    };
    auto before = co_await rt::run_blocking(std::move(before_job));
    std::function<ErrorOr<process::ExitStatus>()> open_job = [local_path] {
        return process::run_opener_and_wait(local_path);
    };
    auto ended = co_await rt::run_blocking(std::move(open_job));
    if (!ended) {
        log::warn(kServerLog, "STREAM_FILE: opener did not run", {{"error", ended.error().message}});
        co_return fail();
    }
    if (!ended->success()) co_return ServerResponse{true, "the opener failed: " + ended->describe()};
    std::function<ErrorOr<std::optional<FileFingerprint>>()> after_job = [path = copy.path] {
        return ErrorOr<std::optional<FileFingerprint>>(fingerprint_file(path));
    };
    auto after = co_await rt::run_blocking(std::move(after_job));
    if (before && after && *before && *after && **before == **after) {
        log::info(kServerLog, "STREAM_FILE: unchanged after editing; nothing uploaded", {{"file", copy.name}});
        co_return ServerResponse{true, ""};
    }
    co_return co_await upload(host, cookie, file, copy);
}

}  // namespace vantrel::tov
