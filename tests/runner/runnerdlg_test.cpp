// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandids.h"
#include "dataexchange.h"
#include "resultsdlg.h"
#include "runnerdlg.h"
#include "runnerids.h"
#include "runnertesthelpers.h"
#include "scriptedservices.h"
#include "services.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>
#include <map>

namespace examora {
namespace {

using test::Cp;
using test::ExamplePath;

// Counts the commands whose dialogs other parts of the program bring.
class ProbeRunner : public CRunnerDlg {
  public:
    int builder = 0, editor = 0, support = 0, about = 0;

  private:
    void ShowBuilder() override { ++builder; }
    void ShowEditor() override { ++editor; }
    void ShowSupport() override { ++support; }
    void ShowAbout() override { ++about; }
};

const QString kPrompts = QStringLiteral("Откройте файл тестов\n\nОткройте файл тестов\n\n"
                                        "Откройте файл тестов\n\nОткройте файл тестов\n\n");
const QString kResultsCaption = QStringLiteral("Examora ::: Результаты");

// What the main window shows of a run.
using Fields = std::map<int, QString>;

struct RunnerDlgTest : ::testing::Test {
    QTemporaryDir dir;
    test::ScriptedServices services;
    ProbeRunner dlg;

    void SetUp() override {
        dlg.Create();
        dlg.window()->show();
    }

    QString text(int id) const { return ControlText(dlg.control(id)); }
    Fields fields() const {
        Fields f;
        for (int id : {IDC_INFO, IDC_QUESTION, IDC_ANSWERS, IDC_TOTAL, IDC_REMAINING, IDC_CORRECT,
                       IDC_FILENAME, IDC_CURRENT_ANSWER})
            f[id] = text(id);
        return f;
    }
    void click(int id) { QTest::mouseClick(dlg.control(id), Qt::LeftButton); }
    void answer(int n) { click(IDC_ANSWER1 + n - 1); }
    void open(const QString& path) {
        services.expectOpenFile(path);
        click(IDC_START);
    }
    // A copy of an example in the temporary folder, for tests that move or change it.
    QString copyOfExample(const char* name) {
        QString path = dir.filePath(QString::fromUtf8(name));
        QFile::copy(ExamplePath(name), path);
        return path;
    }
    // The results dialog's list as it is shown, read while the dialog is up.
    void expectResults(std::string* wrongList, QString* figures = nullptr) {
        services.expectModal(kResultsCaption, [wrongList, figures](Dialog& d) {
            *wrongList = static_cast<CResultsDlg&>(d).m_strWrongList;
            if (figures)
                *figures = QStringLiteral("%1 %2 %3 %4")
                               .arg(ControlText(d.control(IDC_RESULT_CORRECT)),
                                    ControlText(d.control(IDC_RESULT_TOTAL)),
                                    ControlText(d.control(IDC_RESULT_MARK)),
                                    ControlText(d.control(IDC_RESULT_MAX_MARK)));
            d.SendCommand(IDOK);
        });
    }
};

TEST_F(RunnerDlgTest, StartShowsThePromptsEmptyCountersAndFocusOnExit) {
    EXPECT_EQ(dlg.window()->windowTitle(), QStringLiteral("Examora v2.0"));
    EXPECT_EQ(text(IDC_INFO), QStringLiteral("Для начала работы программы загрузите файл тестов!"));
    EXPECT_EQ(text(IDC_ANSWERS), kPrompts);
    EXPECT_EQ(dlg.run().answersText,
              Cp("Откройте файл тестов\r\n\r\nОткройте файл тестов\r\n\r\n"
                 "Откройте файл тестов\r\n\r\nОткройте файл тестов\r\n\r\n"));
    for (int id : {IDC_TOTAL, IDC_REMAINING, IDC_CORRECT, IDC_CURRENT_ANSWER})
        EXPECT_EQ(text(id), QStringLiteral("0")) << id;
    EXPECT_EQ(text(IDC_FILENAME), QString());
    EXPECT_EQ(text(IDC_QUESTION), QString());
    EXPECT_EQ(dlg.window()->focusWidget(), dlg.control(IDOK));
    EXPECT_EQ(text(IDOK), QStringLiteral("Выход"));
}

TEST_F(RunnerDlgTest, DecorationMenuAndTooltips) {
    const std::map<int, QString> menu{{ID_FILE_OPEN, QStringLiteral("Открыть...")},
                                      {ID_FILE_EXIT, QStringLiteral("Выход")},
                                      {ID_BUILD_TEST, QStringLiteral("Создать тест")},
                                      {ID_EDIT_TEST, QStringLiteral("Редактировать тест")},
                                      {ID_IMPORT_TEST, QStringLiteral("Импорт теста...")},
                                      {ID_EXPORT_TEST, QStringLiteral("Экспорт теста...")},
                                      {ID_CHECK_TEST, QStringLiteral("Проверить тест...")},
                                      {ID_HELP_CONTENTS, QStringLiteral("Помощь")},
                                      {ID_SUPPORT, QStringLiteral("Поддержка...")},
                                      {ID_APP_ABOUT, QStringLiteral("О программе...")}};
    for (const auto& [command, caption] : menu) {
        ASSERT_NE(dlg.menuAction(command), nullptr) << command;
        EXPECT_EQ(dlg.menuAction(command)->text(), caption);
    }
    EXPECT_EQ(dlg.control(IDC_START)->toolTip(), QStringLiteral("Начало"));
    EXPECT_EQ(dlg.control(IDC_RESULTS)->toolTip(), QStringLiteral("Просмотр результата"));
    EXPECT_EQ(dlg.control(IDOK)->toolTip(), QStringLiteral("Выход"));
    ASSERT_EQ(dlg.systemMenuItems().size(), 1u);
    EXPECT_EQ(dlg.systemMenuItems()[0].first, QStringLiteral("&About Pollivex..."));
    EXPECT_EQ(dlg.systemMenuItems()[0].second, IDM_ABOUTBOX);
    const QIcon icon = dlg.window()->windowIcon();
    EXPECT_EQ(icon.pixmap(QSize(32, 32)).size(), QSize(32, 32));
    EXPECT_EQ(icon.pixmap(QSize(16, 16)).size(), QSize(16, 16));
    const auto* logo = dlg.control<QLabel>(IDC_LOGO);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->pixmap().size(), QSize(88, 40));
    EXPECT_TRUE(logo->geometry().contains(QRect(logo->pos(), QSize(88, 40))))
        << "the logo fits its picture control";
}

// Answer N of the answers field is level with button N, all four inside the field.
TEST_F(RunnerDlgTest, EachAnswerLineIsLevelWithItsButton) {
    auto* answers = dlg.control<QPlainTextEdit>(IDC_ANSWERS);
    ASSERT_NE(answers, nullptr);
    auto check = [&](const char* when) {
        for (int n = 0; n < 4; ++n) {
            const QTextBlock block = answers->document()->findBlockByNumber(2 * n);
            ASSERT_TRUE(block.isValid()) << when << " answer " << n + 1;
            const QRect line = answers->cursorRect(QTextCursor(block));
            const QPoint centre = answers->viewport()->mapTo(dlg.window(), line.center());
            const int buttonCentre = dlg.control(IDC_ANSWER1 + n)->geometry().center().y();
            EXPECT_NEAR(centre.y(), buttonCentre, 3) << when << " answer " << n + 1;
            EXPECT_LE(line.bottom(), answers->viewport()->height()) << when << " answer " << n + 1;
        }
    };
    check("at start");
    open(ExamplePath("capitals.exm"));
    check("with a test");
}

struct CloseCase {
    const char* name;
    std::function<void(Dialog&)> act;
    int result;
};
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class RunnerCloseTest : public RunnerDlgTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(RunnerCloseTest, EveryWayOfClosingEndsTheWindow) {
    GetParam().act(dlg);
    EXPECT_TRUE(dlg.isEnded());
    EXPECT_EQ(dlg.result(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RunnerCloseTest,
    ::testing::Values(
        CloseCase{"EnterRightAfterStart",
                  [](Dialog& d) { QTest::keyClick(d.window()->focusWidget(), Qt::Key_Return); },
                  IDOK},
        CloseCase{"ExitButton",
                  [](Dialog& d) { QTest::mouseClick(d.control(IDOK), Qt::LeftButton); }, IDOK},
        CloseCase{"ExitMenu", [](Dialog& d) { d.menuAction(ID_FILE_EXIT)->trigger(); }, IDOK},
        CloseCase{"Escape", [](Dialog& d) { QTest::keyClick(d.window(), Qt::Key_Escape); },
                  IDCANCEL},
        CloseCase{"CloseBox", [](Dialog& d) { d.window()->close(); }, IDCANCEL}),
    [](const auto& info) { return std::string(info.param.name); });

class RunnerOpenTest : public RunnerDlgTest, public ::testing::WithParamInterface<bool> {
  protected:
    void openCommand() {
        if (GetParam())
            click(IDC_START);
        else
            dlg.menuAction(ID_FILE_OPEN)->trigger();
    }
};

TEST_P(RunnerOpenTest, OpensTheFirstQuestionAndCancelKeepsTheRun) {
    services.expectOpenFile(ExamplePath("capitals.exm"));
    openCommand();
    const auto& options = services.last().options;
    EXPECT_EQ(options.filter, QStringLiteral(" Examora Files (*.exm) |*.exm||"));
    EXPECT_EQ(options.defaultExtension, QStringLiteral("exm"));

    EXPECT_EQ(text(IDC_INFO), QStringLiteral("Выберите одно слово."));
    EXPECT_EQ(text(IDC_QUESTION), QStringLiteral("1. Столица Франции — ..."));
    EXPECT_EQ(text(IDC_ANSWERS),
              QStringLiteral("1. Лион\n\n2. Париж\n\n3. Марсель\n\n4. Ницца\n\n"));
    EXPECT_EQ(text(IDC_TOTAL), QStringLiteral("2"));
    EXPECT_EQ(text(IDC_REMAINING), QStringLiteral("1"));
    EXPECT_EQ(text(IDC_CORRECT), QStringLiteral("0"));
    EXPECT_EQ(text(IDC_FILENAME), QStringLiteral("capitals.exm"));

    answer(2);
    const Fields running = fields();
    services.expectOpenFile(QString());
    openCommand();
    EXPECT_EQ(fields(), running);
    EXPECT_EQ(dlg.run().correctCount, 1);
}

INSTANTIATE_TEST_SUITE_P(StartButtonAndMenu, RunnerOpenTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Start" : "Menu"; });

TEST_F(RunnerDlgTest, AFileThatCannotBeReadIsReportedAndChangesNothing) {
    const Fields before = fields();
    const QString missing = dir.filePath(QStringLiteral("нет такого.exm"));
    services.expectOpenFile(missing);
    services.expectFileError(NativePath(missing));
    click(IDC_START);
    EXPECT_EQ(fields(), before);
    EXPECT_TRUE(dlg.run().testPath.empty());
}

TEST_F(RunnerDlgTest, AnsweringToTheEnd) {
    open(ExamplePath("capitals.exm"));
    answer(2);
    EXPECT_EQ(text(IDC_INFO), QStringLiteral("Сосчитайте."));
    EXPECT_EQ(text(IDC_QUESTION), QStringLiteral("2. Сколько будет два плюс два?"));
    EXPECT_EQ(text(IDC_ANSWERS), QStringLiteral("1. Три\n\n2. Пять\n\n3. Шесть\n\n4. Четыре\n\n"));
    EXPECT_EQ(text(IDC_REMAINING), QStringLiteral("0"));
    EXPECT_EQ(text(IDC_CORRECT), QStringLiteral("1"));
    answer(4);
    EXPECT_EQ(text(IDC_INFO), QStringLiteral("Тест завершен!"));
    EXPECT_EQ(text(IDC_ANSWERS), QStringLiteral("Тест завершен!"));
    EXPECT_EQ(text(IDC_QUESTION), QString());
    EXPECT_EQ(text(IDC_REMAINING), QStringLiteral("0"));
    EXPECT_EQ(text(IDC_CORRECT), QStringLiteral("2"));
    EXPECT_EQ(text(IDC_TOTAL), QStringLiteral("2"));
}

enum class Stage { NoTest, Running, Over };

struct RefusalCase {
    const char* name;
    Stage stage;
    int command;
    const char* message;
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RunnerRefusalTest : public RunnerDlgTest,
                          public ::testing::WithParamInterface<RefusalCase> {};

// Each refusal is one warning box with its exact text; the run and the fields stay as they were.
TEST_P(RunnerRefusalTest, RefusesWithItsMessageAndChangesNothing) {
    const RefusalCase& c = GetParam();
    if (c.stage != Stage::NoTest)
        open(ExamplePath("capitals.exm"));
    if (c.stage == Stage::Over) {
        answer(1);
        answer(4);
    }
    const Fields before = fields();
    const std::string listBefore = dlg.run().wrongAnswers.empty() ? "" : dlg.run().wrongAnswers[0];
    const int correctBefore = dlg.run().correctCount;
    services.expectWarning(QString::fromUtf8(c.message));
    click(c.command);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(fields(), before);
    EXPECT_EQ(dlg.run().correctCount, correctBefore);
    EXPECT_EQ(dlg.run().wrongAnswers.empty() ? "" : dlg.run().wrongAnswers[0], listBefore);
    EXPECT_EQ(dlg.run().wrongCount, c.stage == Stage::Over ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RunnerRefusalTest,
    ::testing::Values(RefusalCase{"AnswerWithoutTest", Stage::NoTest, IDC_ANSWER1 + 2,
                                  "Откройте файл тестов!"},
                      RefusalCase{"ResultsWithoutTest", Stage::NoTest, IDC_RESULTS,
                                  "Вы должны ответить на все вопросы!"},
                      RefusalCase{"ResultsMidRun", Stage::Running, IDC_RESULTS,
                                  "Вы должны ответить на все вопросы!"},
                      RefusalCase{"AnswerAfterTheLast", Stage::Over, IDC_ANSWER1,
                                  "Тест завершен! Просмотрите Ваш результат!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunnerDlgTest, TheTypedQuestionIsWhatTheWrongListShows) {
    open(ExamplePath("capitals.exm"));
    auto* question = dlg.control<QPlainTextEdit>(IDC_QUESTION);
    question->setFocus();
    question->selectAll();
    test::TypeText(question, QStringLiteral("1. Главный город Франции — ..."));
    answer(3);
    answer(4);
    std::string list;
    expectResults(&list);
    click(IDC_RESULTS);
    EXPECT_EQ(list, Cp("1. Главный город Франции — (2) ПАРИЖ\r\n"));
}

TEST_F(RunnerDlgTest, ResultsShownTwiceAreTheSame) {
    open(ExamplePath("capitals.exm"));
    answer(1);
    answer(4);
    std::string first, second;
    QString firstFigures, secondFigures;
    // What is typed into the list in the first showing is gone in the second.
    services.expectModal(kResultsCaption, [&](Dialog& d) {
        auto& results = static_cast<CResultsDlg&>(d);
        first = results.m_strWrongList;
        d.control<QPlainTextEdit>(IDC_WRONG_LIST)->setPlainText(QStringLiteral("чужой текст"));
        firstFigures = ControlText(d.control(IDC_RESULT_CORRECT)) + ' ' +
                       ControlText(d.control(IDC_RESULT_TOTAL)) + ' ' +
                       ControlText(d.control(IDC_RESULT_MARK)) + ' ' +
                       ControlText(d.control(IDC_RESULT_MAX_MARK));
        QTest::mouseClick(d.control(IDOK), Qt::LeftButton);
    });
    expectResults(&second, &secondFigures);
    click(IDC_RESULTS);
    click(IDC_RESULTS);
    EXPECT_EQ(first, Cp("1. Столица Франции — (2) ПАРИЖ\r\n"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(firstFigures, QStringLiteral("1 2 10 20"));
    EXPECT_EQ(secondFigures, firstFigures);
}

TEST_F(RunnerDlgTest, OpeningAnotherTestMidRunStartsAfresh) {
    open(ExamplePath("capitals.exm"));
    answer(1);
    open(ExamplePath("arithmetic.exm"));
    EXPECT_EQ(text(IDC_TOTAL), QStringLiteral("5"));
    EXPECT_EQ(text(IDC_REMAINING), QStringLiteral("4"));
    EXPECT_EQ(text(IDC_CORRECT), QStringLiteral("0"));
    EXPECT_EQ(text(IDC_FILENAME), QStringLiteral("arithmetic.exm"));
    EXPECT_EQ(text(IDC_QUESTION), QStringLiteral("1. Сколько будет 7 + 8?"));
    for (int right : {3, 2, 3, 1, 4})
        answer(right);
    std::string list;
    QString figures;
    expectResults(&list, &figures);
    click(IDC_RESULTS);
    EXPECT_EQ(list, std::string());
    EXPECT_EQ(figures, QStringLiteral("5 5 20 20"));
}

TEST_F(RunnerDlgTest, ATestFileMovedAwayDuringTheRunIsReportedAndTheRunGoesOn) {
    const QString path = copyOfExample("capitals.exm");
    const QString away = dir.filePath(QStringLiteral("elsewhere.exm"));
    open(path);
    const Fields before = fields();
    ASSERT_TRUE(QFile::rename(path, away));
    services.expectFileError(NativePath(path));
    answer(1);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(fields(), before);
    EXPECT_EQ(dlg.run().wrongCount, 0);
    ASSERT_TRUE(QFile::rename(away, path));
    answer(2);
    EXPECT_EQ(text(IDC_CORRECT), QStringLiteral("1"));
    EXPECT_EQ(text(IDC_QUESTION), QStringLiteral("2. Сколько будет два плюс два?"));
    EXPECT_EQ(dlg.run().wrongCount, 0);
}

// The help file is looked up in the current folder, which opening a test elsewhere leaves alone.
TEST_F(RunnerDlgTest, HelpOpensTheHelpFileOfTheCurrentFolder) {
    const QString previous = QDir::currentPath();
    QTemporaryDir helpDir;
    const QString help = QDir(helpDir.path()).filePath(QStringLiteral("helppollivex.chm"));
    test::WriteBytes(help, "help");
    QDir::setCurrent(helpDir.path());
    open(ExamplePath("capitals.exm"));
    services.expectOpenUrl();
    dlg.menuAction(ID_HELP_CONTENTS)->trigger();
    QDir::setCurrent(previous);
    EXPECT_EQ(services.last().text, QUrl::fromLocalFile(help).toString());
}

struct RouteCase {
    const char* name;
    std::function<void(ProbeRunner&)> act;
    int ProbeRunner::*counter;
};
void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.name;
}

class RunnerRouteTest : public RunnerDlgTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RunnerRouteTest, CommandsReachTheirDialogs) {
    GetParam().act(dlg);
    const int ProbeRunner::*all[] = {&ProbeRunner::builder, &ProbeRunner::editor,
                                     &ProbeRunner::support, &ProbeRunner::about};
    for (auto counter : all)
        EXPECT_EQ(dlg.*counter, counter == GetParam().counter ? 1 : 0);
    EXPECT_FALSE(dlg.isEnded());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RunnerRouteTest,
    ::testing::Values(
        RouteCase{"Builder", [](ProbeRunner& d) { d.menuAction(ID_BUILD_TEST)->trigger(); },
                  &ProbeRunner::builder},
        RouteCase{"Editor", [](ProbeRunner& d) { d.menuAction(ID_EDIT_TEST)->trigger(); },
                  &ProbeRunner::editor},
        RouteCase{"Support", [](ProbeRunner& d) { d.menuAction(ID_SUPPORT)->trigger(); },
                  &ProbeRunner::support},
        RouteCase{"AboutMenu", [](ProbeRunner& d) { d.menuAction(ID_APP_ABOUT)->trigger(); },
                  &ProbeRunner::about},
        RouteCase{"AboutSystemMenu", [](ProbeRunner& d) { d.SendSysCommand(IDM_ABOUTBOX); },
                  &ProbeRunner::about},
        // The low four bits are the system's own and do not count.
        RouteCase{"AboutSystemMenuLowBits",
                  [](ProbeRunner& d) { d.SendSysCommand(IDM_ABOUTBOX | 0xF); },
                  &ProbeRunner::about},
        RouteCase{"OtherSystemCommand", [](ProbeRunner& d) { d.SendSysCommand(0xF020); }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The exchange commands follow the builder and the editor in their menu, and each starts by
// asking for its file; a cancel there ends it.
TEST_F(RunnerDlgTest, ExchangeCommandsFollowTheAuthoringOnesAndAskForTheirFile) {
    QMenu* more = dlg.menuAction(ID_BUILD_TEST)->associatedObjects().isEmpty()
                      ? nullptr
                      : qobject_cast<QMenu*>(dlg.menuAction(ID_BUILD_TEST)->associatedObjects()[0]);
    ASSERT_NE(more, nullptr);
    QStringList items;
    for (QAction* a : more->actions())
        items << a->text();
    EXPECT_EQ(items.mid(0, 5),
              (QStringList{QStringLiteral("Создать тест"), QStringLiteral("Редактировать тест"),
                           QStringLiteral("Импорт теста..."), QStringLiteral("Экспорт теста..."),
                           QStringLiteral("Проверить тест...")}));
    const std::pair<int, QString> commands[] = {
        {ID_IMPORT_TEST,
         QStringLiteral(" GIFT, Aiken, Moodle XML |*.txt;*.gift;*.xml| Все файлы |*.*||")},
        {ID_EXPORT_TEST, QStringLiteral(" Examora Files (*.exm) |*.exm||")},
        {ID_CHECK_TEST, QStringLiteral(" Examora Files (*.exm) |*.exm||")},
    };
    for (const auto& [command, filter] : commands) {
        services.expectOpenFile(QString());
        dlg.menuAction(command)->trigger();
        EXPECT_EQ(services.last().options.filter, filter) << command;
    }
    EXPECT_TRUE(services.allAnswered());
    EXPECT_FALSE(dlg.isEnded());
}

TEST_F(RunnerDlgTest, SystemCloseStillCloses) {
    dlg.SendSysCommand(SC_CLOSE);
    EXPECT_TRUE(dlg.isEnded());
    EXPECT_EQ(dlg.about, 0);
}

} // namespace
} // namespace examora
