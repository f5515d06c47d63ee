// SPDX-License-Identifier: GPL-3.0-or-later
#include "display.h"

#include "cp1251.h"

#include <QFontDatabase>

namespace forms {

QString ToDisplay(std::string_view bytes) {
    return QString::fromStdU16String(examora::Cp1251ToUtf16(bytes));
}

QFont FormFont(int pixelHeight, bool bold) {
    static const QString family = QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"))
                                      ? QStringLiteral("MS Sans Serif")
                                      : QStringLiteral("Liberation Sans");
    QFont font(family);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

} // namespace forms
