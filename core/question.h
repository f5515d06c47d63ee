// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>

namespace examora {

// One question as a teacher writes it, Windows-1251 texts without number or mark: what the
// builder and the editor keep and what a question block is written from.
struct Question {
    std::string info;
    std::string question;
    std::array<std::string, 4> answers;
    int right = -1; // 0..3, -1 for none
};

} // namespace examora
