// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace examora {

// The only place where the program's Windows-1251 bytes meet Qt's Unicode, by the core's table.
// Every byte 00-FF maps to one character and back, so text shown and copied back is unchanged.
QString FromCp1251(std::string_view bytes);

// Characters Windows-1251 cannot hold become '?'; callers that must not lose text check
// CanEncodeCp1251 first (the edit fields refuse such characters as they are typed).
std::string ToCp1251(const QString& text);

bool CanEncodeCp1251(QChar c);
bool CanEncodeCp1251(const QString& text);

} // namespace examora
