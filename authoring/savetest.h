#pragma once

#include <string>

class QWidget;

namespace examora {

// "Сохранить файл" of the builder and the editor: refuses an empty test, asks for the file and
// writes the test text to it. True only when the file was written.
bool SaveTestText(QWidget* owner, const std::string& testText);

} // namespace examora
