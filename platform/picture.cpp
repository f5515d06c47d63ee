// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture.h"

#include <QFileInfo>
#include <QImageReader>

namespace examora {

QPixmap ReadPicture(const QString& path) {
    // Guessing the format would load every image plug-in to ask each in turn, which the first
    // window's icon and logo paid for at every start.
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImageReader(&reader);
}

} // namespace examora
