// SPDX-License-Identifier: GPL-3.0-or-later
// The import, export and check commands as a teacher goes through them: the file dialogs and the
// report answered from a script, real files in a folder of the test's own.
#include "authoringtest.h"
#include "commandids.h"
#include "exchangeflow.h"
#include "reportdlg.h"
#include "scriptedservices.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace examora {
namespace {

using test::Cp;
using test::Question;

const QString kImport = QStringLiteral("Examora ::: Импорт теста");
const QString kExport = QStringLiteral("Examora ::: Экспорт теста");
const QString kCheck = QStringLiteral("Examora ::: Проверка теста");

// What a report window showed.
struct Shown {
    QString summary;
    QStringList lines;
    QStringList buttons;
};

// Reads the report while it is up, then presses the button with this id.
std::function<void(Dialog&)> read(Shown& shown, int press) {
    return [&shown, press](Dialog& dlg) {
        shown.summary = dlg.control<QLabel>(IDC_REPORT_SUMMARY)->text();
        const auto* list = dlg.control<QListWidget>(IDC_REPORT_LIST);
        for (int i = 0; i < list->count(); ++i)
            shown.lines << list->item(i)->text();
        for (int id : {IDOK, IDCANCEL})
            if (auto* b = dlg.control<QPushButton>(id))
                shown.buttons << b->text();
        dlg.SendCommand(press);
    };
}

class ExchangeFlow : public ::testing::Test {
  protected:
    test::ScriptedServices services;
    test::TestFolder folder;
};

const std::string kGift = "// two questions and a true/false one\n"
                          "::Столицы:: Столица Франции? {=Париж ~Лион ~Марсель ~Ницца}\n"
                          "\n"
                          "::Q:: 1+1=2 {T}\n"
                          "\n"
                          "Сколько будет 2 + 2? {~3 ~5 ~6 =4}\n";

TEST_F(ExchangeFlow, ImportShowsTheReportThenSavesTheTest) {
    folder.write("q.gift", kGift);
    Shown shown;
    services.expectOpenFile(folder.path("q.gift"));
    services.expectModal(kImport, read(shown, IDOK));
    services.expectSaveFile(folder.path("q.exm"));
    ImportTestFile(nullptr);

    EXPECT_EQ(shown.summary.toStdString(),
              "«q.gift»: вопросов 3, переносится 2. Что не перенесено или изменено:");
    ASSERT_EQ(shown.lines.size(), 1);
    EXPECT_TRUE(shown.lines[0].startsWith(QStringLiteral("q.gift:4: ошибка: ")))
        << shown.lines[0].toStdString();
    EXPECT_EQ(shown.buttons,
              (QStringList{QStringLiteral("Сохранить..."), QStringLiteral("Отмена")}));
    EXPECT_EQ(folder.read("q.exm"),
              test::TestFileBytes({{Cp("Столицы"),
                                    Cp("Столица Франции?"),
                                    {Cp("Париж"), Cp("Лион"), Cp("Марсель"), Cp("Ницца")},
                                    0},
                                   {"", Cp("Сколько будет 2 + 2?"), {"3", "5", "6", "4"}, 3}}));
    // The save dialog asked for a test file and a question before replacing one.
    EXPECT_EQ(services.asked()[2].options.defaultExtension, QStringLiteral("exm"));
    EXPECT_TRUE(services.asked()[2].options.confirmOverwrite);
}

TEST_F(ExchangeFlow, ImportCancelledAtTheReportWritesNothing) {
    folder.write("q.gift", kGift);
    Shown shown;
    services.expectOpenFile(folder.path("q.gift"));
    services.expectModal(kImport, read(shown, IDCANCEL));
    ImportTestFile(nullptr);
    EXPECT_FALSE(folder.exists("q.exm"));
}

TEST_F(ExchangeFlow, ImportOfNothingUsableOnlyShowsWhy) {
    folder.write("q.txt", "Pick?\nA. a\nB. b\nANSWER: A\n");
    Shown shown;
    services.expectOpenFile(folder.path("q.txt"));
    services.expectModal(kImport, read(shown, IDOK));
    ImportTestFile(nullptr);
    EXPECT_EQ(shown.buttons, QStringList{QStringLiteral("Закрыть")});
    EXPECT_TRUE(shown.summary.endsWith(QStringLiteral("Записывать нечего.")));
    ASSERT_EQ(shown.lines.size(), 1);
    EXPECT_TRUE(shown.lines[0].contains(QStringLiteral("вариантов 2")));
}

TEST_F(ExchangeFlow, ImportOfAMissingFileIsAFileError) {
    services.expectOpenFile(folder.path("none.gift"));
    services.expectFileError(folder.nativePath("none.gift"));
    ImportTestFile(nullptr);
}

TEST_F(ExchangeFlow, ImportSaveIntoAMissingFolderKeepsNothingHalfWritten) {
    folder.write("q.gift", kGift);
    Shown shown;
    services.expectOpenFile(folder.path("q.gift"));
    services.expectModal(kImport, read(shown, IDOK));
    services.expectSaveFile(folder.path("missing/q.exm"));
    services.expectFileError(folder.nativePath("missing/q.exm"));
    ImportTestFile(nullptr);
    EXPECT_FALSE(folder.exists("missing/q.exm"));
}

struct ExportCase {
    const char* name;
    int filterIndex;
    const char* target;
    std::string text; // what the file written holds, UTF-8
    int reportLines;
};

class ExportFlow : public ExchangeFlow, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportFlow, TypeChosenInTheSaveDialogDecidesTheFormat) {
    const ExportCase& c = GetParam();
    folder.write(
        "t.exm",
        test::TestFileBytes(
            {{Cp("Пояснение"), Cp("Столица Франции?"), {Cp("Париж"), Cp("Лион"), "3", "4"}, 0}}));
    Shown shown;
    services.expectOpenFile(folder.path("t.exm"));
    services.expectSaveFile(folder.path(c.target), c.filterIndex);
    services.expectModal(kExport, read(shown, IDOK));
    ExportTestFile(nullptr);
    EXPECT_NE(folder.read(c.target).find(c.text), std::string::npos) << folder.read(c.target);
    EXPECT_EQ(shown.lines.size(), c.reportLines) << shown.lines.join('\n').toStdString();
    EXPECT_EQ(services.asked()[1].options.filter,
              QStringLiteral(" GIFT |*.txt| Aiken |*.txt| Moodle XML |*.xml||"));
    EXPECT_EQ(services.asked()[1].options.defaultExtension, QStringLiteral("txt"));
}

// Moodle XML only where the formats have it (not in the Windows build).
std::vector<ExportCase> exportCases() {
    std::vector<ExportCase> cases{
        ExportCase{"Gift", 0, "t.txt",
                   "::Пояснение:: Столица Франции? {\n\t=Париж\n\t~Лион\n\t~3\n\t~4\n}\n\n", 0},
        ExportCase{"Aiken", 1, "t.txt",
                   "Столица Франции?\nA. Париж\nB. Лион\nC. 3\nD. 4\nANSWER: A\n\n", 1}};
#ifdef EXAMORA_MOODLE_XML
    cases.push_back(ExportCase{"MoodleXml", 2, "t.xml",
                               "<name>\n    <text>Пояснение</text>\n  </name>\n"
                               "  <questiontext format=\"plain_text\">\n    <text>Столица "
                               "Франции?</text>\n",
                               0});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportFlow, ::testing::ValuesIn(exportCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExchangeFlow, ExportOverItsOwnTestIsRefusedBeforeTheReport) {
    folder.write("t.exm", test::TestFileBytes(test::NumberedQuestions(2)));
    const std::string before = folder.read("t.exm");
    services.expectOpenFile(folder.path("t.exm"));
    services.expectSaveFile(folder.path("t.exm"), 0);
    services.expectFileError(folder.nativePath("t.exm"));
    ExportTestFile(nullptr);
    EXPECT_EQ(folder.read("t.exm"), before);
    EXPECT_TRUE(services.allAnswered());
}

TEST_F(ExchangeFlow, ExportCancelledAtTheReportLeavesTheOldFile) {
    folder.write("t.exm", test::TestFileBytes(test::NumberedQuestions(2)));
    folder.write("t.gift", "old");
    Shown shown;
    services.expectOpenFile(folder.path("t.exm"));
    services.expectSaveFile(folder.path("t.gift"));
    services.expectModal(kExport, read(shown, IDCANCEL));
    ExportTestFile(nullptr);
    EXPECT_EQ(folder.read("t.gift"), "old");
    EXPECT_TRUE(shown.summary.contains(QStringLiteral("вопросов 2, переносится 2")));
}

TEST_F(ExchangeFlow, CheckListsEachFindingWithFileAndLine) {
    std::vector<Question> questions = test::NumberedQuestions(2);
    questions[1].right = -1;
    folder.write("t.exm", test::TestFileBytes(questions));
    Shown shown;
    services.expectOpenFile(folder.path("t.exm"));
    services.expectModal(kCheck, read(shown, IDOK));
    CheckTestFile(nullptr);
    EXPECT_EQ(shown.summary.toStdString(), "«t.exm»: ошибок 1, предупреждений 0, замечаний 0.");
    ASSERT_EQ(shown.lines.size(), 1);
    EXPECT_TRUE(shown.lines[0].startsWith(QStringLiteral("t.exm:8: ошибка: у вопроса 2 нет")))
        << shown.lines[0].toStdString();
    EXPECT_EQ(shown.buttons, QStringList{QStringLiteral("Закрыть")});
}

TEST_F(ExchangeFlow, DoubleClickOnAFindingOpensItsQuestion) {
    std::vector<Question> questions = test::NumberedQuestions(3);
    questions[2].right = -1;
    folder.write("t.exm", test::TestFileBytes(questions));
    services.expectOpenFile(folder.path("t.exm"));
    services.expectModal(kCheck, [](Dialog& dlg) {
        auto* list = dlg.control<QListWidget>(IDC_REPORT_LIST);
        ASSERT_EQ(list->count(), 1);
        emit list->itemActivated(list->item(0));
        dlg.SendCommand(IDOK);
    });
    std::vector<std::pair<QString, int>> opened;
    CheckTestFile(nullptr, [&](const FileChoice& file, int question) {
        opened.emplace_back(file.fileName, question);
    });
    EXPECT_EQ(opened, (std::vector<std::pair<QString, int>>{{QStringLiteral("t.exm"), 3}}));
}

// The exam settings beside a test are checked with it and named by their own file.
TEST_F(ExchangeFlow, CheckTakesTheExamSettingsBesideTheTestAlong) {
    folder.write("t.exm", test::TestFileBytes(test::NumberedQuestions(30)));
    folder.write("t.exm.exam", "ShuffleQuestions=1\r\nTimeLimitMinutes=2\r\n");
    Shown shown;
    services.expectOpenFile(folder.path("t.exm"));
    services.expectModal(kCheck, read(shown, IDOK));
    CheckTestFile(nullptr);
    EXPECT_EQ(shown.summary.toStdString(), "«t.exm»: ошибок 0, предупреждений 0, замечаний 1.");
    ASSERT_EQ(shown.lines.size(), 1);
    EXPECT_EQ(shown.lines[0].toStdString(),
              "t.exm.exam: замечание: на 30 вопросов дано 2 мин.: меньше минуты на десять "
              "вопросов");

    folder.write("t.exm.exam", "Shuffle=1\r\n");
    Shown again;
    services.expectOpenFile(folder.path("t.exm"));
    services.expectModal(kCheck, read(again, IDOK));
    CheckTestFile(nullptr);
    ASSERT_EQ(again.lines.size(), 1);
    EXPECT_EQ(again.lines[0].toStdString(), "t.exm.exam:1: ошибка: неизвестный параметр «Shuffle»");
}

TEST_F(ExchangeFlow, CheckOfACleanFileSaysSo) {
    folder.write("t.exm", test::TestFileBytes(test::NumberedQuestions(3)));
    Shown shown;
    services.expectOpenFile(folder.path("t.exm"));
    services.expectModal(kCheck, read(shown, IDOK));
    CheckTestFile(nullptr);
    EXPECT_EQ(shown.summary.toStdString(), "«t.exm»: ничего не найдено.");
    EXPECT_TRUE(shown.lines.isEmpty());
}

TEST_F(ExchangeFlow, CancelledOpenDialogDoesNothingMore) {
    const std::function<void(QWidget*)> flows[] = {ImportTestFile, ExportTestFile,
                                                   [](QWidget* owner) { CheckTestFile(owner); }};
    for (const auto& flow : flows) {
        services.expectOpenFile(QString());
        flow(nullptr);
    }
    EXPECT_TRUE(services.allAnswered());
}

} // namespace
} // namespace examora
