// The source tree, where vantrel's end-to-end tests find their fixture packages.
#pragma once

#include <filesystem>

namespace vantrel::e2e {

inline const std::filesystem::path kSource = VANTREL_SOURCE_DIR;

}  // namespace vantrel::e2e
