#pragma once

#include <QString>
#include <QStringList>

namespace examora {

// The folders of the desktop's configuration and data, most important first, from the XDG
// variables and their documented defaults.
QStringList XdgConfigDirs();
QStringList XdgDataDirs();

// The Exec value of the desktop entry with this id (for example "browser.desktop") in the
// applications folders of the data dirs; empty when there is none, it is hidden, or it has no
// Exec line.
QString DesktopEntryExec(const QString& desktopId);

// The Exec value of the desktop's default handler of a MIME type: the first listed entry that
// exists, looked up in the mimeapps.list files (desktop-specific ones first), then in
// defaults.list and mimeinfo.cache. Empty when the desktop names none.
QString DefaultHandlerExec(const QString& mimeType);

} // namespace examora
