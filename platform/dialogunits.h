// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QRect>

namespace examora {

// The dialog font at the template's size; a missing family is replaced by Liberation Sans,
// which has the same metrics and Cyrillic letters.
QFont DialogFont(const char* family, int points);

// Dialog units scale with the dialog font: x by a quarter of its average character width,
// y by an eighth of its height, so a layout keeps its proportions at any resolution.
struct DialogUnits {
    int baseX = 6;
    int baseY = 13;

    static DialogUnits forFont(const QFont& font);
    int toPixelsX(int dlu) const;
    int toPixelsY(int dlu) const;
    QRect toPixels(int x, int y, int cx, int cy) const;
};

} // namespace examora
