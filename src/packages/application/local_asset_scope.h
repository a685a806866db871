// The shell's local asset protocol scope: folders allowed recursively at run time.
#pragma once

#include <filesystem>

#include "base/error.h"

namespace vantrel::packages {

// The shell's local asset protocol scope: folders allowed recursively at run time.
class LocalAssetScope {
public:
    virtual ~LocalAssetScope() = default;
    virtual ErrorOr<void> allow_directory(const std::filesystem::path& folder) = 0;
};

}  // namespace vantrel::packages
