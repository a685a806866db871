// The true colours of the screen server's display attributes.
#pragma once

#include "term/cell.h"

namespace tuiostrel::palette {

inline constexpr term::Rgb kGreen{50, 170, 87};
inline constexpr term::Rgb kWhite{239, 243, 245};
inline constexpr term::Rgb kBlack{0, 0, 0};
inline constexpr term::Rgb kRed{222, 26, 26};
inline constexpr term::Rgb kTurquoise{0, 150, 182};
inline constexpr term::Rgb kYellow{229, 126, 0};
inline constexpr term::Rgb kPink{194, 47, 187};
inline constexpr term::Rgb kBlue{15, 66, 169};
// Only the selection highlight uses it.
inline constexpr term::Rgb kSelectionBlue{30, 80, 200};

}  // namespace tuiostrel::palette
