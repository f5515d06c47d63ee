// SPDX-License-Identifier: GPL-3.0-or-later
// What any Qt Widgets program pays to start: an empty dialog, shown and closed as soon as its
// loop runs, timed from outside beside startup_probe.
#include <QApplication>
#include <QDialog>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    QTimer::singleShot(0, [&dialog] {
        QTimer::singleShot(0, [&dialog] {
            QCoreApplication::processEvents();
            dialog.close();
        });
    });
    dialog.exec();
    return 0;
}
