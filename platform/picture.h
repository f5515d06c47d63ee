// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QString>

namespace examora {

// The picture in the file at path, read by the format its suffix names: Qt's own reader for a
// PNG, a plug-in's only for the format that needs one. A null pixmap when it cannot be read.
QPixmap ReadPicture(const QString& path);

} // namespace examora
