// The answers of the "vantrel-ui" scheme; every one, success or error, carries the headers of
// shell::served_file_response.
#pragma once

#include <string>
#include <string_view>

#include "shell/uri_scheme.h"

namespace vantrel::packages {

// 200 with the content type and the body.
shell::SchemeResponse ui_success_response(std::string_view content_type, std::string body);

// `status` with the message as a plain-text body, whatever the request's method.
shell::SchemeResponse ui_error_response(int status, std::string_view message);

}  // namespace vantrel::packages
