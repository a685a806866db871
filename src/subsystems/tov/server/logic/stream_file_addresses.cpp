#include "subsystems/tov/server/logic/stream_file_addresses.h"

#include <fmt/format.h>

#include "base/text/percent_encoding.h"

namespace vantrel::tov {

std::string stream_file_read_url(std::string_view host, std::string_view file) {
    return fmt::format("{}/nx4-services/hubGate.aspx?func=readstmf&file={}", host, text::percent_encode_component(file));
}

std::string stream_file_store_url(std::string_view host) {
    return fmt::format("{}/nx4-services/hubgate.aspx?action=movestmf", host);
}

std::string choose_remote_host(const FileQuery& query, const RemoteFileHeaders& headers) {
    std::string host = query.host ? *query.host
                       : headers.referer ? *headers.referer
                       : headers.host    ? *headers.host
                                         : std::string();
    if (!host.empty() && host.back() == '/') host.pop_back();
    return host;
}

std::string choose_remote_cookie(const FileQuery& query, const RemoteFileHeaders& headers) {
    if (query.cookie) return *query.cookie;
    return headers.cookie.value_or("");
}

std::string_view stream_file_local_name(std::string_view file) {
    auto slash = file.rfind('/');
    return slash == std::string_view::npos ? file : file.substr(slash + 1);
}

}  // namespace vantrel::tov
