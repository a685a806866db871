// URLs of entries read the way the webview reads them: the scheme of an absolute URL, and the
// host and path of a "file:" URL (leading and trailing control characters and spaces dropped,
// tabs and line breaks removed, "\" as "/", "." and ".." segments applied, "localhost" as no
// host, the host read as web_host.h reads it). "http:" and "https:" URLs are web_url.h's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vantrel::url {

// The scheme, in lower case, when the text begins with one ("FILE:x" gives "file").
std::optional<std::string> url_scheme(std::string_view input);

struct FileUrl {
    std::string host;                   // empty for none and for "localhost"
    std::vector<std::string> segments;  // the path's segments, percent-encoded as written
};

// A URL of the scheme "file"; query and fragment are dropped.
ErrorOr<FileUrl> parse_file_url(std::string_view input);

}  // namespace vantrel::url
