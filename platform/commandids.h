// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace examora {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int ID_HELP = 57670; // F1
inline constexpr int IDC_STATIC = -1; // controls the code never looks up

inline constexpr unsigned SC_CLOSE = 0xF060;

} // namespace examora
