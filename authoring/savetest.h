// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "examsettings.h"

#include <optional>
#include <string>

class QWidget;

namespace examora {

// "Сохранить файл" of the builder and the editor: refuses an empty test, asks for the file and
// writes the test text to it, then the exam settings beside it (none: a settings file left there
// by the test it replaces goes). True only when the test file was written.
bool SaveTestText(QWidget* owner, const std::string& testText,
                  const std::optional<ExamSettings>& exam);

} // namespace examora
