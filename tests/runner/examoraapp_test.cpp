// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandids.h"
#include "dialog.h"
#include "examoraapp.h"
#include "runnertesthelpers.h"
#include "scriptedservices.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace examora {
namespace {

// However the main window closes, the program ends with status 0.
TEST(ExamoraApp, RunsTheMainWindowModallyAndEndsWithZero) {
    for (int close : {IDOK, IDCANCEL}) {
        test::ScriptedServices services;
        bool shown = false;
        services.expectModal(QStringLiteral("Examora v2.0"), [&](Dialog& d) {
            shown = d.window()->isVisible();
            d.SendCommand(close);
        });
        CExamoraApp app;
        EXPECT_EQ(app.InitInstance(), 0);
        EXPECT_TRUE(shown);
        EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Examora"));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(ExamoraApp, F1OpensTheProgramsHelpFile) {
    const QString previous = QDir::currentPath();
    QTemporaryDir dir;
    const QString help = QDir(dir.path()).filePath(QStringLiteral("helppollivex.chm"));
    test::WriteBytes(help, "help");
    QDir::setCurrent(dir.path());
    test::ScriptedServices services;
    services.expectModal(QStringLiteral("Examora v2.0"), [](Dialog& d) {
        QTest::keyClick(d.window()->focusWidget(), Qt::Key_F1);
        d.SendCommand(IDOK);
    });
    services.expectOpenUrl();
    CExamoraApp app;
    app.InitInstance();
    QDir::setCurrent(previous);
    EXPECT_EQ(services.last().text, QUrl::fromLocalFile(help).toString());
}

} // namespace
} // namespace examora
