// The answer of a scheme that serves files: never cached, never sniffed, and readable from
// any origin (module workers of the app scheme's pages import across schemes, without
// credentials). Header-only, so that handlers outside the shell library build it too.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "shell/uri_scheme.h"

namespace vantrel::shell {

inline SchemeResponse served_file_response(int status, std::string_view mime_type, std::string body) {
    SchemeResponse response;
    response.status = status;
    response.mime_type = std::string(mime_type);
    response.headers = {{"Cache-Control", "no-store"},
                        {"X-Content-Type-Options", "nosniff"},
                        {"Access-Control-Allow-Origin", "*"}};
    response.body = std::move(body);
    return response;
}

}  // namespace vantrel::shell
