// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "diagnostic.h"
#include "examsettings.h"

#include <string>
#include <string_view>

namespace examora::formats {

// Why a test's exam settings file was refused, in words for the teacher (UTF-8).
std::string ExamSettingsFaultText(const ExamSettingsFault& fault);

// What a test's exam settings say against the test itself, questionCount its full blocks; the
// findings are about the settings file as a whole (line 0).
Diagnostics CheckExamSettings(const ExamSettings& settings, int questionCount);

// The findings about the settings file beside a test, from that file's bytes: a refused text
// is an error on its line, else what CheckExamSettings finds.
Diagnostics CheckExamSettingsBytes(std::string_view bytes, int questionCount);

} // namespace examora::formats
