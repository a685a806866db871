// The server address on its way from the command line to the main window: kept in its JSON
// string form, unwrapped when it came wrapped in quotation marks, percent-decoded, given a
// scheme; then loaded only when it is an http or https address, whose origin the local server
// is told about. The address loaded and the origin registered come from one reading of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::client {

// A value that was itself wrapped in quotation marks (its text starts with \" and ends with \")
// loses them and is percent-decoded (left as it is when the decoded bytes are not UTF-8); a
// text that does not begin with "http" gets "http://" in front. "" gives "http://".
std::string normalize_server_url(std::string url);

// An http or https address, in the one form that is loaded and whose origin is registered
// (base/url/web_url.h: read as the webview reads it, with an ASCII host): the only addresses the
// main window loads. Nothing for any other text.
std::optional<std::string> loadable_server_url(std::string_view url);

// "scheme://host[:port]" of a loadable address, the default port left out.
std::optional<std::string> server_origin(std::string_view url);

}  // namespace vantrel::client
