// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

#include <string_view>

namespace forms {

// Windows-1251 bytes as text for a widget (the core's table, lossless for every byte).
QString ToDisplay(std::string_view bytes);

// "MS Sans Serif" at a character height in pixels, or "Liberation Sans" (metric-compatible,
// with Cyrillic) where it is not installed.
QFont FormFont(int pixelHeight, bool bold = false);

} // namespace forms
