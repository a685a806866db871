// The answer of a scheme that serves files: never cached and never sniffed. Shared files (the
// SDK modules, error texts) are readable from any origin, without credentials; a file that
// belongs to one origin (a package's own file) is readable only by pages of that origin.
// Header-only, so that handlers outside the shell library build it too.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "shell/schemes/uri_scheme.h"

namespace vantrel::shell {

enum class FileReaders { any_origin, own_origin };

inline SchemeResponse served_file_response(int status, std::string_view mime_type, std::string body,
                                           FileReaders readers = FileReaders::any_origin) {
    SchemeResponse response;
    response.status = status;
    response.mime_type = std::string(mime_type);
    response.headers = {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}};
    if (readers == FileReaders::any_origin) response.headers.emplace_back("Access-Control-Allow-Origin", "*");
    response.body = std::move(body);
    return response;
}

}  // namespace vantrel::shell
