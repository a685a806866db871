// The check that ends an extraction: the unpacked package has a manifest with an id.
#pragma once

#include <filesystem>
#include <string>

#include "base/error.h"

namespace vantrel::packages::extraction {

// The "id" of the manifest at the top of `package`: the file read as UTF-8, parsed as JSON,
// an object whose "id" is a string (any string, the empty one too; the rest of the manifest is
// discovery's to check). Texts name the manifest as lying in `shown_as`, the folder the
// package is unpacked for.
ErrorOr<std::string> read_extracted_manifest_id(const std::filesystem::path& package,
                                                const std::filesystem::path& shown_as);

}  // namespace vantrel::packages::extraction
