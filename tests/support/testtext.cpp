// SPDX-License-Identifier: GPL-3.0-or-later
#include "testtext.h"

#include "textcodec.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace examora::test {

std::string Cp(const char* utf8) {
    return ToCp1251(QString::fromUtf8(utf8));
}

void TypeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace examora::test
