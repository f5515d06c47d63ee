// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutdlg.h"
#include "accessiblenames.h"
#include "appsettings.h"
#include "authoringids.h"
#include "builderdlg.h"
#include "commandids.h"
#include "editordlg.h"
#include "journaldlg.h"
#include "journalids.h"
#include "journalstore.h"
#include "resultsdlg.h"
#include "runnerdlg.h"
#include "runnerids.h"
#include "settingsdlg.h"
#include "supportdlg.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace examora {
namespace {

struct Window {
    const char* name;
    std::function<std::unique_ptr<Dialog>()> make;
};

const Window kWindows[] = {
    {"Runner", [] { return std::make_unique<CRunnerDlg>(); }},
    {"Results", [] { return std::make_unique<CResultsDlg>(); }},
    {"Builder", [] { return std::make_unique<CBuilderDlg>(); }},
    {"Editor", [] { return std::make_unique<CEditorDlg>(); }},
    {"About", [] { return std::make_unique<CAboutDlg>(); }},
    {"Support", [] { return std::make_unique<CSupportDlg>(); }},
};

QString spokenName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

constexpr QAccessible::Role kField = QAccessible::EditableText;
constexpr QAccessible::Role kButton = QAccessible::Button;
constexpr QAccessible::Role kRadio = QAccessible::RadioButton;

struct NameCase {
    int window; // index into kWindows
    int id;
    const char* name;
    QAccessible::Role role;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << kWindows[c.window].name << " " << c.id << " \"" << c.name << "\"";
}

class AccessibleNameTest : public ::testing::TestWithParam<NameCase> {};

// The caption beside a field is what a screen reader says for it, and the kind it announces is
// the kind of control it is.
TEST_P(AccessibleNameTest, FieldsAreNamedByTheirCaptionAndAnnouncedAsWhatTheyAre) {
    const NameCase& c = GetParam();
    std::unique_ptr<Dialog> d = kWindows[c.window].make();
    d->Create();
    QWidget* w = d->control(c.id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(spokenName(w).toStdString(), c.name) << kWindows[c.window].name << " " << c.id;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), c.role) << kWindows[c.window].name << " " << c.id;
    d->DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccessibleNameTest,
    ::testing::Values(
        // In a group box of its own.
        NameCase{0, IDC_TOTAL, "Всего", kField}, NameCase{0, IDC_REMAINING, "Еще", kField},
        NameCase{0, IDC_CORRECT, "Правильных", kField},
        NameCase{0, IDC_FILENAME, "Текущий файл", kField},
        NameCase{0, IDC_CURRENT_ANSWER, "Текущий ответ", kField},
        NameCase{0, IDC_QUESTION, "Вопрос", kField}, NameCase{0, IDC_ANSWERS, "Ответы", kField},
        NameCase{0, IDC_INFO, "Информация", kField}, NameCase{0, IDC_ANSWER1 + 2, "3", kButton},
        NameCase{0, IDOK, "Выход", kButton}, NameCase{3, IDC_TEST_TOTAL, "Всего", kField},
        NameCase{3, IDC_TEST_REMAINING, "Еще", kField},
        // A label on the left; a label between two fields continues the first one's caption.
        NameCase{1, IDC_RESULT_CORRECT, "Правильных ответов", kField},
        NameCase{1, IDC_RESULT_TOTAL, "Правильных ответов из", kField},
        NameCase{1, IDC_RESULT_MARK, "Ваш балл", kField},
        NameCase{1, IDC_RESULT_MAX_MARK, "Ваш балл из", kField},
        NameCase{1, IDC_RESULT_SCHOOL_MARK, "Оценка", kField},
        NameCase{2, IDC_ANSWER1_TEXT, "1 - й ответ", kField},
        NameCase{2, IDC_ANSWER4_TEXT, "4 - й ответ", kField},
        NameCase{2, IDC_IN_MEMORY, "В памяти", kField},
        NameCase{2, IDC_QUESTION_NO, "Вопрос №", kField},
        NameCase{3, IDC_ANSWER2_TEXT, "2 - й ответ", kField},
        NameCase{5, IDC_SUPPORT_MAIL, "E-MAIL", kField},
        // A label just above.
        NameCase{1, IDC_WRONG_LIST, "Вы ответили неправильно", kField},
        NameCase{2, IDC_INFO_TEXT, "Пояснение к вопросу (Информация)", kField},
        NameCase{3, IDC_QUESTION_TEXT, "Сам вопрос (Вопрос)", kField},
        // The right-answer buttons: radio buttons without text, named by the answer on their row.
        NameCase{2, IDC_RIGHT_ANSWER1, "1 - й ответ", kRadio},
        NameCase{2, IDC_RIGHT_ANSWER1 + 1, "2 - й ответ", kRadio},
        NameCase{2, IDC_RIGHT_ANSWER1 + 2, "3 - й ответ", kRadio},
        NameCase{2, IDC_RIGHT_ANSWER1 + 3, "4 - й ответ", kRadio},
        NameCase{3, IDC_RIGHT_ANSWER1, "1 - й ответ", kRadio},
        NameCase{3, IDC_RIGHT_ANSWER1 + 1, "2 - й ответ", kRadio},
        NameCase{3, IDC_RIGHT_ANSWER1 + 2, "3 - й ответ", kRadio},
        NameCase{3, IDC_RIGHT_ANSWER1 + 3, "4 - й ответ", kRadio}));

class EveryControlNamedTest : public ::testing::TestWithParam<int> {};

// Whatever a window holds that takes the keyboard or the mouse, a screen reader can name; its
// group boxes are named groups.
TEST_P(EveryControlNamedTest, NoControlWithoutAName) {
    std::unique_ptr<Dialog> d = kWindows[GetParam()].make();
    d->Create();
    d->window()->show();
    int interactive = 0;
    for (QWidget* w : d->window()->findChildren<QWidget*>()) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a || !w->isVisibleTo(d->window()))
            continue;
        const QAccessible::Role role = a->role();
        if (role == QAccessible::Grouping) {
            EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << "unnamed group";
        }
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        ++interactive;
        EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
            << kWindows[GetParam()].name << ": " << w->metaObject()->className() << " "
            << w->objectName().toStdString();
    }
    EXPECT_GT(interactive, 0);
    d->DestroyWindow();
}

// The windows laid out by hand: a choice is read by its caption, never by the value it holds, and
// announced as what it is. The program installs this reading at start.
TEST(ChoiceNames, CheckBoxesAndComboBoxesAreReadByTheirCaption) {
    InstallCaptionNames();
    const auto read = [](QWidget* w) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        return a ? std::pair(a->role(), a->text(QAccessible::Name).toStdString())
                 : std::pair(QAccessible::NoRole, std::string("(no interface)"));
    };

    CSettingsDlg settings{AppSettings()};
    EXPECT_EQ(read(settings.askNameBox()),
              std::pair(QAccessible::CheckBox, std::string("Спрашивать имя ученика")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    CJournalDlg journal(
        [path](JournalError* error) { return JournalStore::OpenLocal(path, error); },
        QStringLiteral("этот компьютер"));
    // The list of tests is filled once the reader has opened the journal; before, the box holds
    // no value that could be taken for its name.
    QElapsedTimer clock;
    clock.start();
    while (journal.testBox()->count() == 0 && clock.elapsed() < 20000)
        QTest::qWait(5);
    ASSERT_EQ(journal.testBox()->currentText(), QStringLiteral("Все тесты"));
    EXPECT_EQ(read(journal.testBox()), std::pair(QAccessible::ComboBox, std::string("Тест")));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(journal.testBox())
                  ->text(QAccessible::Value)
                  .toStdString(),
              "Все тесты");
    EXPECT_EQ(read(journal.periodBox()),
              std::pair(QAccessible::CheckBox, std::string("Только за период")));
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryControlNamedTest, ::testing::Range(0, 6),
                         [](const auto& info) { return std::string(kWindows[info.param].name); });

} // namespace
} // namespace examora
