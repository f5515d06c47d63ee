// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace examora {

// Qt's own texts in Russian; safe to call more than once.
void InstallRussianQtTexts();

// The application object: shows the main window modally and ends the program when it closes.
// Works on the QApplication that main() made.
class CExamoraApp {
  public:
    // Returns the exit status of the program. A test file given is opened at start, as if chosen
    // with "Начало".
    int InitInstance(const QString& testFile = QString());
};

} // namespace examora
