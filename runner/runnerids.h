// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace examora {

// Main window.
inline constexpr int IDC_QUESTION = 1000;
inline constexpr int IDC_ANSWERS = 1006;
inline constexpr int IDC_INFO = 1007;
inline constexpr int IDC_START = 1008;
inline constexpr int IDC_CORRECT = 1009;
inline constexpr int IDC_TOTAL = 1010;
inline constexpr int IDC_REMAINING = 1011;
inline constexpr int IDC_RESULTS = 1015;
inline constexpr int IDC_LOGO = 1022;
inline constexpr int IDC_FILENAME = 1025;
inline constexpr int IDC_CURRENT_ANSWER = 1040;
inline constexpr int IDC_ANSWER1 = 1041; // "1" .. "4" are 1041 .. 1044
// The frames of two counters, which exam mode hides or gives to the time left.
inline constexpr int IDC_CORRECT_FRAME = 1045;
inline constexpr int IDC_CURRENT_ANSWER_FRAME = 1046;

// The main window's menu.
inline constexpr int ID_FILE_OPEN = 32774;
inline constexpr int ID_FILE_EXIT = 32775;
inline constexpr int ID_APP_ABOUT = 32776;
inline constexpr int ID_HELP_CONTENTS = 32777;
inline constexpr int ID_SUPPORT = 32778;
inline constexpr int ID_BUILD_TEST = 32779;
inline constexpr int ID_EDIT_TEST = 32781;
inline constexpr int ID_IMPORT_TEST = 32790;
inline constexpr int ID_EXPORT_TEST = 32791;
inline constexpr int ID_CHECK_TEST = 32792;

// The item the main window adds to its system menu.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;

// Results dialog (its "OK" is IDOK).
inline constexpr int IDC_WRONG_LIST = 1015;
inline constexpr int IDC_RESULT_CORRECT = 1017;
inline constexpr int IDC_RESULT_MARK = 1018;
inline constexpr int IDC_RESULT_MAX_MARK = 1019;
inline constexpr int IDC_RESULT_TOTAL = 1020;
inline constexpr int IDC_SAVE = 1021;

// The main window's help file, named without a folder: the current folder is searched first.
inline constexpr char kHelpFileName[] = "helppollivex.chm";

} // namespace examora
