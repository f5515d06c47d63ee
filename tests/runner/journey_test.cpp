// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandids.h"
#include "dataexchange.h"
#include "journalids.h"
#include "runnerdlg.h"
#include "runnerids.h"
#include "runnertesthelpers.h"
#include "scriptedservices.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace examora {
namespace {

// A pupil takes the two-question sample by mouse: one wrong answer, the result, the report.
TEST(Journey, TwoQuestionExampleToItsReport) {
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("результат.txt"));
    test::ScriptedServices services;
    CRunnerDlg main;
    QString figures;

    services.expectOpenFile(test::ExamplePath("capitals.exm"));
    services.expectModal(QStringLiteral("Examora ::: Результаты"), [&](Dialog& results) {
        figures = ControlText(results.control(IDC_RESULT_CORRECT)) + ' ' +
                  ControlText(results.control(IDC_RESULT_TOTAL)) + ' ' +
                  ControlText(results.control(IDC_RESULT_MARK)) + ' ' +
                  ControlText(results.control(IDC_RESULT_MAX_MARK)) + ' ' +
                  ControlText(results.control(IDC_RESULT_SCHOOL_MARK));
        QTest::mouseClick(results.control(IDC_SAVE), Qt::LeftButton);
        QTest::mouseClick(results.control(IDOK), Qt::LeftButton);
    });
    services.expectSaveFile(report);

    main.Create();
    main.window()->show();
    auto click = [&](int id) { QTest::mouseClick(main.control(id), Qt::LeftButton); };
    click(IDC_START);
    click(IDC_ANSWER1);     // Лион: wrong
    click(IDC_ANSWER1 + 3); // Четыре: right
    click(IDC_RESULTS);
    click(IDOK);

    EXPECT_TRUE(main.isEnded());
    // Half right: 10 of 20, and a 3 at the default 50 %.
    EXPECT_EQ(figures, QStringLiteral("1 2 10 20 3"));
    // "1. Столица Франции — (2) ПАРИЖ" CR LF, in Windows-1251.
    EXPECT_EQ(test::ReadBytes(report),
              "1. \xD1\xF2\xEE\xEB\xE8\xF6\xE0 \xD4\xF0\xE0\xED\xF6\xE8\xE8 "
              "\x97 (2) \xCF\xC0\xD0\xC8\xC6\r\n");
}

} // namespace
} // namespace examora
