#pragma once

#include <QString>

class QWidget;
#include <string>

namespace examora::test {

// Windows-1251 bytes of a UTF-8 literal.
std::string Cp(const char* utf8);

// A sample test shipped in examples/.
QString ExamplePath(const char* fileName);

std::string ReadBytes(const QString& path);
void WriteBytes(const QString& path, const std::string& bytes);

// Types text as a keyboard of any layout does: key events that carry the characters.
void TypeText(QWidget* widget, const QString& text);

} // namespace examora::test
