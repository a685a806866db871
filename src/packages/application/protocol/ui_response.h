// The answers of the "vantrel-ui" scheme; every one, success or error, carries the headers of
// shell::served_file_response. SDK modules and error texts are readable from any origin; a
// package's own files only from the package's own origin.
#pragma once

#include <string>
#include <string_view>

#include "shell/schemes/served_file_response.h"
#include "shell/schemes/uri_scheme.h"

namespace vantrel::packages {

// 200 with the content type and the body.
shell::SchemeResponse ui_success_response(std::string_view content_type, std::string body,
                                          shell::FileReaders readers = shell::FileReaders::any_origin);

// `status` with the message as a plain-text body, whatever the request's method.
shell::SchemeResponse ui_error_response(int status, std::string_view message);

}  // namespace vantrel::packages
