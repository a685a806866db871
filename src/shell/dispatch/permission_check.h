// Whether the manifest of an application grants a permission. An unknown application counts
// as not granted; an error is the registry's own failure text.
#pragma once

#include <string_view>

#include "base/error.h"

namespace vantrel::packages {

class PermissionCheck {
public:
    virtual ~PermissionCheck() = default;
    [[nodiscard]] virtual ErrorOr<bool> grants(std::string_view application_id, std::string_view permission) const = 0;
};

}  // namespace vantrel::packages
