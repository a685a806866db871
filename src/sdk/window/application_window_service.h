// The windows that applications opened, each under its label with its owner application. One for
// the program, kept until exit; a window is forgotten when the shell reports its destruction.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vantrel::sdk::window {

class ApplicationWindowService {
public:
    // Copies of the labels of every window the application owns, possibly none.
    [[nodiscard]] ErrorOr<std::vector<std::string>> application_window_ids(std::string_view application_id) const;
};

}  // namespace vantrel::sdk::window
