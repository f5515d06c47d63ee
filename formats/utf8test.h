// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileerror.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace examora::formats {

// A test file that a modern editor saved in UTF-8, with what it becomes in Windows-1251.
struct Utf8Test {
    std::string cp1251;            // the whole file in Windows-1251, lines ending in CR LF
    std::vector<char32_t> missing; // characters with no Windows-1251 byte, each once: "?" there
};

// A file in UTF-8 rather than Windows-1251: a UTF-8 byte-order mark, or letters beyond ASCII
// in UTF-8 and no byte that is not. nullopt for anything else (Windows-1251 above all).
std::optional<Utf8Test> RecogniseUtf8Test(std::string_view bytes);

} // namespace examora::formats
