#include "subsystems/tov/server/logic/request_path.h"

#include <cerrno>

#include "base/text/percent_encoding.h"
#include "base/text/utf8.h"

namespace vantrel::tov {

std::string decode_request_text(std::string_view path) {
    std::string text = text::from_utf8_lossy(text::percent_decode(path, /*plus_as_space=*/false));
    if (const auto cut = text.find_first_of("?#"); cut != std::string::npos) text.resize(cut);
    return text;
}

ErrorOr<std::string> decode_request_path(std::string_view path) {
    std::string text = decode_request_text(path);
    if (text.find('\0') != std::string::npos) return make_error(Error::from_errno(EINVAL));
    return text;
}

}  // namespace vantrel::tov
