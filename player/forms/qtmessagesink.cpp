// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtmessagesink.h"

#include <QApplication>

namespace forms {

void QtMessageSink::showMessage(const QString& title, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace forms
