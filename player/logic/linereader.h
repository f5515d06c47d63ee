// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "linelist.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace player {

// What a text box holds, in characters with CR LF breaks; a larger text is refused whole.
constexpr std::size_t kTextBoxCapacity = std::size_t{4} << 20;

// Splits Windows-1251 text into lines: a line ends at CR LF, a lone CR or a lone LF; a break at
// the very end starts no further line; a NUL ends the text; lines are kept whole (reading one
// by index cuts it, see LineList). Throws FormError "Text exceeds memo capacity" when the lines
// take more than `capacity` characters.
LineList SplitLines(std::string_view bytes, std::size_t capacity = kTextBoxCapacity);

// The same for a whole file, read in pieces so that a huge file is refused without being held
// in memory. Throws FormError "Cannot open file <name>" when it cannot be opened or read.
LineList ReadLineFile(const std::string& fileName, std::size_t capacity = kTextBoxCapacity);

} // namespace player
