// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandids.h"
#include "dataexchange.h"
#include "journalids.h"
#include "resultsdlg.h"
#include "runnerids.h"
#include "runnertesthelpers.h"
#include "scriptedservices.h"
#include "services.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace examora {
namespace {

using test::Cp;
using test::ReadBytes;

const std::string kThreeWrong = Cp("1. Столица Франции — (2) ПАРИЖ\r\n"
                                   "4. Mr. Smith ist (2) MR) SMITH\r\n"
                                   "7. Сколько будет два плюс два? (4) ЧЕТЫРЕ\r\n");

struct ResultsDlgTest : ::testing::Test {
    QTemporaryDir dir;
    test::ScriptedServices services;
    CResultsDlg dlg;

    void show(double correct, double total, int mark, const std::string& list) {
        dlg.m_dCorrect = correct;
        dlg.m_dTotal = total;
        dlg.m_nMark = mark;
        dlg.m_nMaxMark = 20;
        dlg.m_nSchoolMark = 4;
        dlg.m_strWrongList = list;
        dlg.Create();
        dlg.window()->show();
    }
    QString text(int id) const { return ControlText(dlg.control(id)); }
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    void save(const QString& path) {
        services.expectSaveFile(path);
        QTest::mouseClick(dlg.control(IDC_SAVE), Qt::LeftButton);
    }
};

TEST_F(ResultsDlgTest, ShowsTheFiguresInReadingOrderAndTheList) {
    show(7, 10, 14, kThreeWrong);
    EXPECT_EQ(dlg.window()->windowTitle(), QStringLiteral("Examora ::: Результаты"));
    EXPECT_EQ(text(IDC_RESULT_CORRECT), QStringLiteral("7"));
    EXPECT_EQ(text(IDC_RESULT_TOTAL), QStringLiteral("10"));
    EXPECT_EQ(text(IDC_RESULT_MARK), QStringLiteral("14"));
    EXPECT_EQ(text(IDC_RESULT_MAX_MARK), QStringLiteral("20"));
    EXPECT_EQ(text(IDC_RESULT_SCHOOL_MARK), QStringLiteral("4"));
    EXPECT_EQ(text(IDC_WRONG_LIST), QStringLiteral("1. Столица Франции — (2) ПАРИЖ\n"
                                                   "4. Mr. Smith ist (2) MR) SMITH\n"
                                                   "7. Сколько будет два плюс два? (4) ЧЕТЫРЕ\n"));
    // "Правильных ответов" 7 "из" 10, then "Ваш балл:" 14 "из" 20, then "Оценка:" 4, left to
    // right.
    std::vector<int> xs;
    for (int id : {IDC_RESULT_CORRECT, IDC_RESULT_TOTAL, IDC_RESULT_MARK, IDC_RESULT_MAX_MARK,
                   IDC_RESULT_SCHOOL_MARK})
        xs.push_back(dlg.control(id)->x());
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    EXPECT_EQ(dlg.window()->focusWidget(), dlg.control(IDOK));
    EXPECT_EQ(dlg.control(IDC_SAVE)->toolTip(), QStringLiteral("Сохранить результат"));
    EXPECT_EQ(dlg.control(IDOK)->toolTip(), QStringLiteral("Закрыть"));
}

TEST_F(ResultsDlgTest, SaveWritesTheListByteForByteAndStaysOpen) {
    show(7, 10, 14, kThreeWrong);
    const QString report = file("отчет.txt");
    save(report);
    const auto& options = services.last().options;
    EXPECT_EQ(options.filter, QStringLiteral(" Text Files (*.txt) |*.txt||"));
    EXPECT_EQ(options.defaultExtension, QStringLiteral("txt"));
    EXPECT_TRUE(options.confirmOverwrite);
    const std::string bytes = ReadBytes(report);
    EXPECT_EQ(bytes, kThreeWrong);
    EXPECT_EQ(bytes.back(), '\n');
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 3) << "no second line-end translation";
    EXPECT_FALSE(dlg.isEnded());
}

TEST_F(ResultsDlgTest, NoWrongAnswersGiveAnEmptyFile) {
    show(5, 5, 20, {});
    EXPECT_EQ(text(IDC_WRONG_LIST), QString());
    const QString report = file("empty.txt");
    save(report);
    ASSERT_TRUE(QFile::exists(report));
    EXPECT_EQ(QFile(report).size(), 0);
}

TEST_F(ResultsDlgTest, SavingTwiceAndOverAnExistingFile) {
    show(7, 10, 14, kThreeWrong);
    const QString existing = file("old.txt");
    test::WriteBytes(existing, std::string(4096, 'x'));
    save(file("first.txt"));
    save(existing);
    EXPECT_EQ(ReadBytes(file("first.txt")), kThreeWrong);
    EXPECT_EQ(ReadBytes(existing), kThreeWrong);
}

TEST_F(ResultsDlgTest, CancelWritesNothing) {
    show(7, 10, 14, kThreeWrong);
    save(QString());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_FALSE(dlg.isEnded());
}

TEST_F(ResultsDlgTest, TextTypedIntoTheListDoesNotReachTheFile) {
    show(7, 10, 14, kThreeWrong);
    auto* list = dlg.control<QPlainTextEdit>(IDC_WRONG_LIST);
    list->setFocus();
    list->moveCursor(QTextCursor::End);
    test::TypeText(list, QStringLiteral("дописано"));
    ASSERT_TRUE(list->toPlainText().endsWith(QStringLiteral("дописано")));
    save(file("report.txt"));
    EXPECT_EQ(ReadBytes(file("report.txt")), kThreeWrong);
}

TEST_F(ResultsDlgTest, AReportThatCannotBeCreatedIsReportedAndTheDialogStays) {
    show(7, 10, 14, kThreeWrong);
    const QString report = file("нет/report.txt");
    services.expectSaveFile(report);
    services.expectFileError(NativePath(report));
    QTest::mouseClick(dlg.control(IDC_SAVE), Qt::LeftButton);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_FALSE(dlg.isEnded());
    EXPECT_EQ(dlg.m_strWrongList, kThreeWrong);
    // The next try, to a good name, works.
    save(file("report.txt"));
    EXPECT_EQ(ReadBytes(file("report.txt")), kThreeWrong);
}

TEST_F(ResultsDlgTest, TheJournalLineIsNeverCutOffAndItsCauseIsAtHand) {
    struct Case {
        const char* name;
        int repeats; // of a 60-character sentence
    };
    for (const Case& c : {Case{"one line", 1}, Case{"two lines", 2}, Case{"six lines", 6}}) {
        SCOPED_TRACE(c.name);
        CResultsDlg results;
        QString line;
        for (int i = 0; i < c.repeats; ++i)
            line += QStringLiteral("Результат пока не записан в журнал, он хранится в памяти. ");
        results.m_strJournalLine = line.trimmed();
        results.m_strJournalDetails = QStringLiteral("disk I/O error");
        results.Create();
        results.window()->show();
        QWidget* label = results.control(IDC_JOURNAL_LINE);
        EXPECT_EQ(ControlText(label), line.trimmed());
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_LE(label->geometry().bottom(), results.window()->height()) << "inside the dialog";
        EXPECT_EQ(label->toolTip(), QStringLiteral("Подробнее: disk I/O error"));
        results.window()->close();
    }
}

TEST_F(ResultsDlgTest, OkEnterAndEscapeClose) {
    struct Case {
        std::function<void(CResultsDlg&)> act;
        int result;
    };
    const Case cases[] = {
        {[](CResultsDlg& d) { QTest::mouseClick(d.control(IDOK), Qt::LeftButton); }, IDOK},
        {[](CResultsDlg& d) { QTest::keyClick(d.window()->focusWidget(), Qt::Key_Return); }, IDOK},
        {[](CResultsDlg& d) { QTest::keyClick(d.window(), Qt::Key_Escape); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        show(7, 10, 14, kThreeWrong);
        c.act(dlg);
        EXPECT_TRUE(dlg.isEnded());
        EXPECT_EQ(dlg.result(), c.result);
        dlg.DestroyWindow();
    }
}

} // namespace
} // namespace examora
