#pragma once

#include <QString>
#include <QStringList>

namespace examora {

// Where the help pages installed with the program lie, most specific first.
QStringList HelpFolders();

// Opens a help file named without a folder: from the current folder when it lies there and the
// desktop opens it, otherwise the page of the same base name installed with the program. Where
// the desktop opens neither, the page is shown in the program's own help window; with no page
// at all, a warning says so.
void OpenHelpFile(const QString& fileName);

} // namespace examora
