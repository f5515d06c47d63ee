#pragma once

#include <QString>
#include <QStringList>

namespace examora {

// Where the help pages installed with the program lie, most specific first.
QStringList HelpFolders();

// Opens a help file named without a folder: from the current folder when it lies there,
// otherwise the page of the same base name installed with the program. Nothing found, nothing
// shown.
void OpenHelpFile(const QString& fileName);

} // namespace examora
