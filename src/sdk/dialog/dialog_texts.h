// The texts of the file dialog command's refusals.
#pragma once

#include <string_view>

namespace vantrel::sdk::dialog::texts {

// The limits in these texts are written out by hand, while the checks behind chooser_request use
// constants of their own; a changed limit has to be changed in both places.
inline constexpr std::string_view title_too_long = "dialog title cannot exceed 256 bytes";
inline constexpr std::string_view file_name_too_long = "dialog file name cannot exceed 1024 bytes";
inline constexpr std::string_view too_many_filters = "dialog cannot contain more than 32 filters";
inline constexpr std::string_view filter_name_length = "dialog filter names must contain between 1 and 128 bytes";
inline constexpr std::string_view filter_extension_count = "dialog filters must contain between 1 and 64 extensions";
// Also the answer for an empty extension or one longer than 32 bytes.
inline constexpr std::string_view filter_extension_form =
    "dialog filter extensions must not include dots or path separators";

}  // namespace vantrel::sdk::dialog::texts
