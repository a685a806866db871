// The build's own target: the processor architecture and the triple that names programs built
// for it when a package or an install ships programs for several targets side by side.
#pragma once

#include <string_view>

namespace vantrel {

#if defined(__x86_64__)
inline constexpr std::string_view kArchitecture = "x86_64";
inline constexpr std::string_view kTargetTriple = "x86_64-unknown-linux-gnu";
#elif defined(__aarch64__)
inline constexpr std::string_view kArchitecture = "aarch64";
inline constexpr std::string_view kTargetTriple = "aarch64-unknown-linux-gnu";
#else
#error "name the processor architecture and target triple of this build"
#endif

}  // namespace vantrel
