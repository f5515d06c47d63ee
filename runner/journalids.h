#pragma once

namespace examora {

// Menu items of the journal, in "Дополнительно".
inline constexpr int ID_SETTINGS = 32790;
inline constexpr int ID_JOURNAL = 32791;

// The pupil-name question.
inline constexpr int IDC_PUPIL_NAME = 1101;

// The results dialog's line saying where the result went.
inline constexpr int IDC_JOURNAL_LINE = 1030;

} // namespace examora
