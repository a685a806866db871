// Stream files of a remote application server: fetched to a local path chosen by the page, or
// fetched into the download folder, opened with the desktop's default application and, in edit
// mode, sent back once the user changed it.
#pragma once

#include <cstddef>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "subsystems/tov/server/logic/commands.h"
#include "subsystems/tov/server/logic/stream_file_addresses.h"
#include "subsystems/tov/server/models/requests.h"

namespace vantrel::tov {

// The largest answer of the remote server read into memory: an upload's reply, or the body of a
// download that did not succeed. A fetched file itself goes to disk and has no limit.
inline constexpr std::size_t kStreamFileReplyLimit = std::size_t{16} * 1024 * 1024;

// Fetches `file` from `host` with `cookie` into the decoded `path`. The file is replaced only by
// a whole body of a 2xx answer; otherwise it stays as it was. Fails with the system error text
// (local file), the HTTP client's text, or "Download failed: 404 Not Found".
boost::asio::awaitable<ErrorOr<void>> download_stream_file(IfsDownload request);

// Fetches the stream file into $XDG_DATA_HOME/Vantrel/Downloads and opens it. With `edit` present
// (whatever its value), waits for the opener and, when the file changed meanwhile, uploads it
// and answers with the server's text. Fails only with "Could not find local data dir" or when
// the fetched body cannot be stored; every other outcome is a ServerResponse.
boost::asio::awaitable<ErrorOr<ServerResponse>> open_remote_file(FileQuery query, RemoteFileHeaders headers = {});

}  // namespace vantrel::tov
