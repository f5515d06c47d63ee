// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testtext.h"

#include <QString>

class QWidget;
#include <string>

namespace examora::test {

// A sample test shipped in examples/.
QString ExamplePath(const char* fileName);

std::string ReadBytes(const QString& path);
void WriteBytes(const QString& path, const std::string& bytes);

} // namespace examora::test
