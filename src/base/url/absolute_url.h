// Absolute URLs as the URL Standard (WHATWG) reads and writes them, for the links the
// deep-link facility reports. This covers what such links need: the scheme is checked and
// written in lower case, leading and trailing C0 controls and spaces and every tab and line
// break are dropped, an authority is checked (forbidden host characters, a numeric port),
// special schemes need a host, and the characters the standard percent-encodes in a path,
// query or fragment are percent-encoded. Hosts are not put through IDNA and paths are not
// normalised.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::url {

// The serialised URL; nothing when the text is no absolute URL.
std::optional<std::string> serialize_absolute_url(std::string_view text);

}  // namespace vantrel::url
