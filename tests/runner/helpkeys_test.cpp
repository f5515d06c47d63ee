// SPDX-License-Identifier: GPL-3.0-or-later
#include "builderdlg.h"
#include "classdlg.h"
#include "editordlg.h"
#include "examsettingsdlg.h"
#include "journaldlg.h"
#include "journalstore.h"
#include "publishdlg.h"
#include "pupilnamedlg.h"
#include "resultsdlg.h"
#include "scriptedservices.h"
#include "servertestdlg.h"
#include "settingsdlg.h"
#include "teacherpassword.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace examora {
namespace {

struct HelpKeyCase {
    const char* name;
    // Shows the window and gives the widget F1 is pressed in; keeps what it made in owner.
    std::function<QWidget*(std::shared_ptr<void>& owner, const QString& folder)> show;
    const char* page;
};

void PrintTo(const HelpKeyCase& c, std::ostream* os) {
    *os << c.name;
}

template <class D> QWidget* showDialog(std::shared_ptr<void>& owner) {
    auto d = std::make_shared<D>();
    d->Create();
    d->window()->show();
    owner = d;
    return d->window()->focusWidget() ? d->window()->focusWidget() : d->window();
}

QWidget* showJournal(std::shared_ptr<void>& owner, const QString& folder, bool analysisTab) {
    const QString path = folder + QStringLiteral("/j.sqlite");
    auto d = std::make_shared<CJournalDlg>(
        [path](JournalError* error) { return JournalStore::OpenLocal(path, error); },
        QStringLiteral("этот компьютер"));
    QElapsedTimer clock;
    clock.start();
    while (d->isBusy() && clock.elapsed() < 20000)
        QTest::qWait(5);
    if (analysisTab)
        d->tabs()->setCurrentIndex(1);
    d->show();
    owner = d;
    return d->tabs()->currentWidget();
}

// A server no one listens on: the class server's windows then show their message at once.
ServerSettings nobodyThere() {
    ServerSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = 1;
    s.database = QStringLiteral("examora");
    s.user = QStringLiteral("teacher");
    s.connectTimeoutSeconds = 1;
    return s;
}

template <class D, class... Args>
QWidget* showWindow(std::shared_ptr<void>& owner, Args&&... args) {
    auto d = std::make_shared<D>(std::forward<Args>(args)...);
    d->QWidget::show(); // not a dialog's own show() of the same name
    owner = d;
    return d.get();
}

class HelpKeys : public ::testing::TestWithParam<HelpKeyCase> {};

// F1 opens the page of the window it is pressed in, not the pupil's page everywhere.
TEST_P(HelpKeys, F1OpensThePageOfItsWindow) {
    QTemporaryDir dir;
    test::ScriptedServices services;
    std::shared_ptr<void> owner;
    QWidget* target = GetParam().show(owner, dir.path());
    ASSERT_TRUE(target);
    services.expectOpenUrl();
    QTest::keyClick(target, Qt::Key_F1);
    EXPECT_TRUE(services.allAnswered());
    ASSERT_FALSE(services.asked().empty());
    EXPECT_EQ(QUrl(services.last().text).fileName(), QString::fromLatin1(GetParam().page));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, HelpKeys,
    ::testing::Values(
        HelpKeyCase{"Builder", [](auto& o, const QString&) { return showDialog<CBuilderDlg>(o); },
                    "help_creat.html"},
        HelpKeyCase{"Editor", [](auto& o, const QString&) { return showDialog<CEditorDlg>(o); },
                    "help_edit.html"},
        HelpKeyCase{"Results", [](auto& o, const QString&) { return showDialog<CResultsDlg>(o); },
                    "help_marks.html"},
        HelpKeyCase{"PupilName",
                    [](auto& o, const QString&) { return showDialog<CPupilNameDlg>(o); },
                    "help_name.html"},
        HelpKeyCase{"Settings",
                    [](auto& o, const QString&) -> QWidget* {
                        auto d = std::make_shared<CSettingsDlg>(AppSettings{});
                        d->show();
                        o = d;
                        return d->askNameBox();
                    },
                    "help_settings.html"},
        HelpKeyCase{"TeacherPassword",
                    [](auto& o, const QString&) { return showDialog<CPasswordDlg>(o); },
                    "help_settings.html"},
        HelpKeyCase{"ExamRules",
                    [](auto& o, const QString&) -> QWidget* {
                        auto d = std::make_shared<CExamSettingsDlg>(
                            std::nullopt, 5, QStringLiteral("help_edit.html"));
                        d->show();
                        o = d;
                        return d->shuffleQuestionsBox();
                    },
                    "help_edit.html"},
        HelpKeyCase{"Publish",
                    [](auto& o, const QString&) {
                        return showWindow<CPublishDlg>(o, nobodyThere(), TestToPublish{});
                    },
                    "help_class.html"},
        HelpKeyCase{"ClassRoom",
                    [](auto& o, const QString&) { return showWindow<CClassDlg>(o, nobodyThere()); },
                    "help_class.html"},
        HelpKeyCase{
            "ServerTests",
            [](auto& o, const QString&) { return showWindow<CServerTestDlg>(o, nobodyThere()); },
            "help_class.html"},
        HelpKeyCase{"JournalRecords",
                    [](auto& o, const QString& f) { return showJournal(o, f, false); },
                    "help_journal.html"},
        HelpKeyCase{"JournalItemAnalysis",
                    [](auto& o, const QString& f) { return showJournal(o, f, true); },
                    "help_analysis.html"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace examora
