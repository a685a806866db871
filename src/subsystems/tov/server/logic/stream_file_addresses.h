// Where stream files live on a remote application server, and which host, cookie and local
// name a request for one uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "subsystems/tov/server/models/requests.h"

namespace vantrel::tov {

// GET address of a stream file: "{host}/nx4-services/hubGate.aspx?func=readstmf&file={file}",
// the file name percent-encoded as one query value.
std::string stream_file_read_url(std::string_view host, std::string_view file);
// POST address that takes a stream file back: "{host}/nx4-services/hubgate.aspx?action=movestmf".
std::string stream_file_store_url(std::string_view host);

// The header texts of the HTTP request that asked for a remote file, each when present.
struct RemoteFileHeaders {
    std::optional<std::string> host;
    std::optional<std::string> referer;
    std::optional<std::string> cookie;
};

// The query's host, else the Referer, else the Host header, else ""; one trailing "/" removed.
std::string choose_remote_host(const FileQuery& query, const RemoteFileHeaders& headers);
// The query's cookie, else the Cookie header, else "".
std::string choose_remote_cookie(const FileQuery& query, const RemoteFileHeaders& headers);

// The last "/"-separated segment of the remote name (empty when it ends with "/").
std::string_view stream_file_local_name(std::string_view file);

}  // namespace vantrel::tov
