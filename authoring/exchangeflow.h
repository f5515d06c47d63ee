#pragma once

class QWidget;

namespace examora {

// "Импорт теста...": a GIFT, Aiken or Moodle XML file, the report of what it gives, then the test
// file.
void ImportTestFile(QWidget* owner);
// "Экспорт теста...": a test file, the GIFT, Aiken or Moodle XML file chosen in the save dialog's
// type list, the report of what was dropped, then the write.
void ExportTestFile(QWidget* owner);
// "Проверить тест...": a test file and the list of what the checker found in it.
void CheckTestFile(QWidget* owner);

} // namespace examora
