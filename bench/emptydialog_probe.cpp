// SPDX-License-Identifier: GPL-3.0-or-later
// What any Qt Widgets program pays to start: an empty dialog, shown and closed as soon as its
// loop runs, timed from outside beside startup_probe.
//   emptydialog_probe              the dialog alone: no text, so no font is ever opened
//   emptydialog_probe --with-text  with what every Russian window of ours has at the least: Qt's
//                                  Russian texts, a menu bar and one line of Cyrillic text
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    QTranslator qtTexts;
    if (argc == 2 && std::strcmp(argv[1], "--with-text") == 0) {
        if (qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qtTexts);
        auto* layout = new QVBoxLayout(&dialog);
        layout->setMenuBar(new QMenuBar(&dialog));
        layout->addWidget(new QLabel(QStringLiteral("Текущий ответ: 1. Правильных: 0"), &dialog));
    }
    QTimer::singleShot(0, [&dialog] {
        QTimer::singleShot(0, [&dialog] {
            QCoreApplication::processEvents();
            dialog.close();
        });
    });
    dialog.exec();
    return 0;
}
