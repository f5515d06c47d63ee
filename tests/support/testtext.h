// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace examora::test {

// Windows-1251 bytes of a UTF-8 literal, for expectations written in Russian.
std::string Cp(const char* utf8);

// Types text as a keyboard of any layout does: key events that carry the characters.
void TypeText(QWidget* widget, const QString& text);

} // namespace examora::test
