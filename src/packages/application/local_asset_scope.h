// The shell's asset protocol ("asset://<application id>/") as the package code sees it: the
// folders whose files pages may load through it. The scope starts empty and only ever grows; a folder
// allowed once stays allowed, with everything below it, until the program ends.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace vantrel::packages {

class LocalAssetScope {
public:
    virtual ~LocalAssetScope() = default;
    // Allows `folder` and everything below it to every page; the error is the shell's own text.
    virtual ErrorOr<void> allow_directory(const std::filesystem::path& folder) = 0;
    // The same, only to the pages of the application: its own windows, and its views on its
    // own host of the protocol.
    virtual ErrorOr<void> allow_application_directory(const std::filesystem::path& folder,
                                                      std::string_view application_id) = 0;
};

}  // namespace vantrel::packages
