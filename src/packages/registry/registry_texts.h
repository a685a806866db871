// The registry's failure texts, shared by every command that asks it.
#pragma once

#include <string_view>

namespace vantrel::packages::texts {

inline constexpr std::string_view registry_poisoned = "application package registry lock is poisoned";
inline constexpr std::string_view not_registered = "application package is not registered";

}  // namespace vantrel::packages::texts
