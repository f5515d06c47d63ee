// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

namespace examora {

// "Импорт теста...": a GIFT, Aiken or Moodle XML file, the report of what it gives, then the test
// file.
void ImportTestFile(QWidget* owner);
// "Экспорт теста...": a test file, the GIFT, Aiken or Moodle XML file chosen in the save dialog's
// type list, the report of what was dropped, then the write.
void ExportTestFile(QWidget* owner);
struct FileChoice;

// Shows a test file in the editor with a question (from 1) on screen.
using OpenInEditor = std::function<void(const FileChoice& file, int question)>;

// "Проверить тест...": a test file and the list of what the checker found in it; a line
// double-clicked opens the test in the editor at the question it is in, when openInEditor is
// given.
void CheckTestFile(QWidget* owner, const OpenInEditor& openInEditor = {});

} // namespace examora
