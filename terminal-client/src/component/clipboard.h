// The system clipboard, as plain UTF-8 text. The program uses the desktop's clipboard tools
// (system_clipboard.h); tests put a recording fake in its place.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace tuiostrel {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard's contents.
    virtual vantrel::ErrorOr<void> set_text(std::string_view text) = 0;
    // The clipboard's contents; an error when there is nothing that can be read.
    virtual vantrel::ErrorOr<std::string> get_text() = 0;
};

}  // namespace tuiostrel
