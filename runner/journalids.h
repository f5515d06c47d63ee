// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace examora {

// Menu items of the journal, in "Дополнительно" (after the exchange commands of runnerids.h).
inline constexpr int ID_SETTINGS = 32795;
inline constexpr int ID_JOURNAL = 32796;

// The pupil-name question.
inline constexpr int IDC_PUPIL_NAME = 1101;

// The teacher's password question.
inline constexpr int IDC_TEACHER_PASSWORD = 1102;

// The results dialog's line saying where the result went.
inline constexpr int IDC_JOURNAL_LINE = 1030;
// The results dialog's school mark, beside the mark out of 20.
inline constexpr int IDC_RESULT_SCHOOL_MARK = 1031;

} // namespace examora
