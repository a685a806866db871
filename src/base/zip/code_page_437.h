// Names of entries that are not flagged UTF-8 are stored in IBM code page 437.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::zip {

// The UTF-8 text of `bytes` read as code page 437 (its lower half is ASCII).
std::string decode_code_page_437(std::string_view bytes);

}  // namespace vantrel::zip
