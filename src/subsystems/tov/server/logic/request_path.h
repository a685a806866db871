// The one way a path sent by a client page becomes a local path.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::tov {

// "%XX" (either case) becomes the byte XX, any other "%" stays as it is and "+" stays "+";
// the bytes are read as UTF-8 (invalid sequences become U+FFFD); the text is cut at the
// first "?" or "#", so "/x/y?z=1", "/x/y%3Fz" and "/x/y#top" all name "/x/y".
std::string decode_request_text(std::string_view path);

// The decoded path, or the system's error for an invalid argument ("Invalid argument (os error
// 22)") when it holds a NUL byte (sent as such or as "%00"): every system call would stop at
// the NUL and act on a shorter path than the one the page named.
ErrorOr<std::string> decode_request_path(std::string_view path);

}  // namespace vantrel::tov
