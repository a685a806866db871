// Draws protected text runs: output text, the key legend, the message and the position indicator.
#pragma once

#include <span>

#include "api/screen/text_run.h"
#include "term/buffer.h"

namespace tuiostrel {

// In order, each over the earlier ones. A run with a hidden attribute changes no cell; a run that
// reaches the edge of the frame loses the rest of its characters.
void draw_text_runs(std::span<const TextRun> runs, term::Buffer& frame);

}  // namespace tuiostrel
