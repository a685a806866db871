/*
 * Builds both kinds of answer through shell::served_file_response: a success hands over its body
 * and reader rule, an error copies its message and passes no reader rule.
 */
#include "packages/application/protocol/ui_response.h"

namespace vantrel::packages {

shell::SchemeResponse ui_success_response(std::string_view content_type, std::string body,
                                          shell::FileReaders readers) {
    return shell::served_file_response(200, content_type, std::move(body), readers);
}

shell::SchemeResponse ui_error_response(int status, std::string_view message) {
    return shell::served_file_response(status, "text/plain; charset=utf-8", std::string(message));
}

}  // namespace vantrel::packages
