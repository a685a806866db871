// How an error that ends the program is shown on standard error, after "Error: ":
//
//   the error's message
//
//   Caused by:
//       the cause's message
//
// With two or more causes each cause line starts with its number instead of the four spaces,
// right-aligned in five characters and followed by ": ". Further lines of a cause's message are
// indented to where its first line's text begins.
#pragma once

#include <string>

#include "base/error.h"

namespace tuiostrel {

std::string error_report(const vantrel::Error& error);

}  // namespace tuiostrel
