// Events to every page, for the handlers whose effect the other pages hear of, or to the pages
// of one label (the main window's, for what happens to its applications). The program
// manages one over the shell's events; tests give a recording one.
#pragma once

#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::dispatch {

class PageEvents {
public:
    virtual ~PageEvents() = default;
    virtual ErrorOr<void> emit_to_all(std::string_view event, json::Value payload) = 0;
    virtual ErrorOr<void> emit_to(std::string_view label, std::string_view event, json::Value payload) = 0;
};

}  // namespace vantrel::dispatch
