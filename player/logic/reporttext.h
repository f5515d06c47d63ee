// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace player {

// The text of the default error report: a full stop is added when the last character sorts
// after "." as an unsigned byte (so letters, digits and Cyrillic get one; "!", ")" and "." not).
std::string ReportText(std::string text);

// The report's title: the executable's file name without its extension.
std::string ProgramTitle(std::string_view executablePath);

} // namespace player
