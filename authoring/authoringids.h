// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace examora {

// Controls of the test builder and the test editor.
inline constexpr int IDC_RIGHT_ANSWER1 = 1002; // the radio group: 1002 .. 1005
inline constexpr int IDC_TEST_TOTAL = 1010;
inline constexpr int IDC_TEST_REMAINING = 1011;
inline constexpr int IDC_TEST_FILE_NAME = 1025;
inline constexpr int IDC_INFO_TEXT = 1048;
inline constexpr int IDC_QUESTION_TEXT = 1049;
inline constexpr int IDC_ANSWER1_TEXT = 1050;
inline constexpr int IDC_REMEMBER = 1051;
inline constexpr int IDC_ANSWER2_TEXT = 1052;
inline constexpr int IDC_ANSWER3_TEXT = 1053;
inline constexpr int IDC_ANSWER4_TEXT = 1054;
inline constexpr int IDC_SAVE_TEST = 1055;
inline constexpr int IDC_EDITOR_HELP = 1056;
inline constexpr int IDC_IN_MEMORY = 1057;
inline constexpr int IDC_QUESTION_NO = 1058;
inline constexpr int IDC_OPEN_TEST = 1059;
inline constexpr int IDC_NEXT_QUESTION = 1060;
inline constexpr int IDC_INFO_CAPTION = 1072;
inline constexpr int IDC_DELETE_QUESTION = 1086;
inline constexpr int IDC_ADD_QUESTION = 1087;
inline constexpr int IDC_BUILDER_HELP = 1090;
inline constexpr int IDC_EXAM_SETTINGS = 1091;

// The four answer fields in answer order.
inline constexpr int kAnswerTextIds[4] = {IDC_ANSWER1_TEXT, IDC_ANSWER2_TEXT, IDC_ANSWER3_TEXT,
                                          IDC_ANSWER4_TEXT};

} // namespace examora
