// GET "/api/artifacts/{artifact}": a file that an agent session left in its artifacts folder,
// found by name in whichever session holds it, with a content type by its extension.
#pragma once

#include <filesystem>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "subsystems/tov/server/http/responses.h"

namespace vantrel::tov {

// `name` is the percent-decoded path segment (raw bytes).
boost::asio::awaitable<HttpResponse> http_artifact(std::string name);

// The content type for a file name, by its extension.
std::string_view artifact_content_type(std::string_view file_name);
// Whether a name is a relative path of plain names ("." allowed, ".." nowhere, no NUL byte).
bool artifact_name_allowed(std::string_view name);

}  // namespace vantrel::tov
