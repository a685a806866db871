// A frame as escape sequences: only the cells that changed since the frame before.
#pragma once

#include <string>

#include "term/buffer.h"

namespace tuiostrel::term {

// The bytes that turn a screen showing `previous` into one showing `next`: for each changed
// cell, a cursor move where the cursor is not already there, the style changes (reset, bold 1,
// underline 4, slow blink 5, 24-bit foreground 38;2, background 48;2 and underline colour 58;2,
// or the default colours 39, 49 and 59) and the symbol. Ends with a style reset when anything
// was written, so the terminal is left in its default style between frames. Buffers of
// different sizes give the whole of `next` (encode_full_frame). Control characters in a symbol
// are written as spaces.
std::string encode_frame_diff(const Buffer& previous, const Buffer& next);

// The bytes that clear the screen and draw every non-empty cell of `next`.
std::string encode_full_frame(const Buffer& next);

}  // namespace tuiostrel::term
