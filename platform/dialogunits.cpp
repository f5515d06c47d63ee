// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogunits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTextLayout>
#include <QtMath>

namespace examora {
namespace {

int mulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>((p >= 0 ? p + c / 2 : p - c / 2) / c);
}

} // namespace

QFont DialogFont(const char* family, int points) {
    QString name = QString::fromUtf8(family);
    if (!QFontDatabase::families().contains(name, Qt::CaseInsensitive))
        name = QStringLiteral("Liberation Sans");
    QFont font(name);
    qreal dpi = 96.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    // Whole pixels, so that layouts do not drift: 8 points is 11 pixels at 96 dpi.
    font.setPixelSize(qMax(1, qRound(points * dpi / 72.0)));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

DialogUnits DialogUnits::forFont(const QFont& font) {
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits u;
    u.baseX = qMax(1, (width / 26 + 1) / 2);
    // The height a line of text takes in a multi-line edit, which can be a pixel more than the
    // rounded font height: layouts that stack text lines beside controls spaced in dialog units
    // (two lines per 16 units) stay level only when the two agree.
    QTextLayout layout(QStringLiteral("Ag"), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    u.baseY = qMax(1, qMax(fm.height(), qCeil(line.height())));
    return u;
}

int DialogUnits::toPixelsX(int dlu) const {
    return mulDiv(dlu, baseX, 4);
}
int DialogUnits::toPixelsY(int dlu) const {
    return mulDiv(dlu, baseY, 8);
}

QRect DialogUnits::toPixels(int x, int y, int cx, int cy) const {
    return QRect(toPixelsX(x), toPixelsY(y), toPixelsX(cx), toPixelsY(cy));
}

} // namespace examora
