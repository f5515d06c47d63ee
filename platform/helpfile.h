// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace examora {

// Where the help pages installed with the program lie, most specific first.
QStringList HelpFolders();

// Opens a help file named without a folder: from the current folder when it lies there and the
// desktop opens it, otherwise the page of the same base name installed with the program. Where
// the desktop opens neither, the page is shown in the program's own help window; with no page
// at all, a warning says so.
void OpenHelpFile(const QString& fileName);

// F1 anywhere in window opens the help file page() names at that moment, for windows that are
// not dialogs of the dialog layer (those bind ID_HELP instead).
void BindHelpKey(QWidget* window, std::function<QString()> page);

} // namespace examora
