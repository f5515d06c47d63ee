// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporttext.h"

namespace player {

std::string ReportText(std::string text) {
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text.push_back('.');
    return text;
}

std::string ProgramTitle(std::string_view executablePath) {
    const std::size_t slash = executablePath.find_last_of("/\\");
    if (slash != std::string_view::npos)
        executablePath.remove_prefix(slash + 1);
    const std::size_t dot = executablePath.rfind('.');
    if (dot != std::string_view::npos && dot > 0)
        executablePath = executablePath.substr(0, dot);
    return std::string(executablePath);
}

} // namespace player
