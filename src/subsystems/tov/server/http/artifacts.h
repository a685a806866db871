// GET "/api/artifacts/{artifact}": a file that an agent session left in its artifacts folder,
// found by name in whichever session holds it, with a content type by its extension.
//
// An artifact is the agent's output, which whoever steers the agent's input can shape, and a
// page the user opens from a link: it never runs with the server's own origin. Every reply is
// sandboxed (scripts run, in an opaque origin, so what they send carries "Origin: null") and never
// sniffed into another type. Its loads name it as their Referer only to the server itself, where
// that admits its sibling artifacts and nothing else; a third party it loads learns nothing.
#pragma once

#include <filesystem>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "subsystems/tov/server/http/responses.h"

namespace vantrel::tov {

inline constexpr std::string_view kArtifactContentSecurityPolicy = "sandbox allow-scripts";
inline constexpr std::string_view kArtifactReferrerPolicy = "same-origin";

// `name` is the percent-decoded path segment (raw bytes).
boost::asio::awaitable<HttpResponse> http_artifact(std::string name);

// The content type for a file name, by its extension.
std::string_view artifact_content_type(std::string_view file_name);
// Whether a name is a relative path of plain names ("." allowed, ".." nowhere, no NUL byte).
bool artifact_name_allowed(std::string_view name);

}  // namespace vantrel::tov
