// The structural text of an application message, for the trace log:
//   Input(AppKeyEvent { code: Char('a'), kind: Press, modifiers: AppKeyModifiers(0x0) })
//   MoveCursor(-1, 0, AppKeyEvent { ... })   PastEvent("text")   Pco(("cmd", true))   Render
#pragma once

#include <string>

#include "api/keys/app_message.h"

namespace tuiostrel {

std::string to_string(const AppMessage& message);

}  // namespace tuiostrel
