// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry for tests that need widgets: a QApplication on the offscreen platform and the Qt
// services, as the program has them; a test's scripted services stand in for them meanwhile.
#include "qtservices.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Wine passes no QT_ variables on: the Windows build's offscreen platform gets its fonts
    // folder under a name of ours.
    if (qEnvironmentVariableIsSet("EXAMORA_TEST_FONTS"))
        qputenv("QT_QPA_FONTDIR", qgetenv("EXAMORA_TEST_FONTS"));
    // Settings and the results journal go to a folder of this run, never the user's own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Examora"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       home.filePath(QStringLiteral("config")));
    // Nor the computer's system-wide settings: tests write theirs here.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope,
                       home.filePath(QStringLiteral("etc")));
    examora::QtServices desktop;
    examora::setServices(&desktop);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
