#include "aboutdlg.h"
#include "authoringids.h"
#include "builderdlg.h"
#include "commandids.h"
#include "editordlg.h"
#include "journalids.h"
#include "resultsdlg.h"
#include "runnerdlg.h"
#include "runnerids.h"
#include "supportdlg.h"

#include <QAccessible>
#include <QDialog>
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

struct NameCase {
    int window; // index into kWindows
    int id;
    const char* name;
};

class AccessibleNameTest : public ::testing::TestWithParam<NameCase> {};

// The caption beside a field is what a screen reader says for it.
TEST_P(AccessibleNameTest, FieldsAreNamedByTheirCaption) {
    const NameCase& c = GetParam();
    std::unique_ptr<Dialog> d = kWindows[c.window].make();
    d->Create();
    QWidget* w = d->control(c.id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(spokenName(w).toStdString(), c.name) << kWindows[c.window].name << " " << c.id;
    d->DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccessibleNameTest,
    ::testing::Values(
        // In a group box of its own.
        NameCase{0, IDC_TOTAL, "Всего"}, NameCase{0, IDC_REMAINING, "Еще"},
        NameCase{0, IDC_CORRECT, "Правильных"}, NameCase{0, IDC_FILENAME, "Текущий файл"},
        NameCase{0, IDC_CURRENT_ANSWER, "Текущий ответ"}, NameCase{0, IDC_QUESTION, "Вопрос"},
        NameCase{0, IDC_ANSWERS, "Ответы"}, NameCase{0, IDC_INFO, "Информация"},
        NameCase{0, IDC_ANSWER1 + 2, "3"}, NameCase{0, IDOK, "Выход"},
        NameCase{3, IDC_TEST_TOTAL, "Всего"}, NameCase{3, IDC_TEST_REMAINING, "Еще"},
        // A label on the left; a label between two fields continues the first one's caption.
        NameCase{1, IDC_RESULT_CORRECT, "Правильных ответов"},
        NameCase{1, IDC_RESULT_TOTAL, "Правильных ответов из"},
        NameCase{1, IDC_RESULT_MARK, "Ваш балл"}, NameCase{1, IDC_RESULT_MAX_MARK, "Ваш балл из"},
        NameCase{1, IDC_RESULT_SCHOOL_MARK, "Оценка"}, NameCase{2, IDC_ANSWER1_TEXT, "1 - й ответ"},
        NameCase{2, IDC_ANSWER4_TEXT, "4 - й ответ"}, NameCase{2, IDC_IN_MEMORY, "В памяти"},
        NameCase{2, IDC_QUESTION_NO, "Вопрос №"}, NameCase{3, IDC_ANSWER2_TEXT, "2 - й ответ"},
        NameCase{5, IDC_SUPPORT_MAIL, "E-MAIL"},
        // A label just above.
        NameCase{1, IDC_WRONG_LIST, "Вы ответили неправильно"},
        NameCase{2, IDC_INFO_TEXT, "Пояснение к вопросу (Информация)"},
        NameCase{3, IDC_QUESTION_TEXT, "Сам вопрос (Вопрос)"},
        // A radio button without text by the answer on its row.
        NameCase{2, IDC_RIGHT_ANSWER1, "1 - й ответ"},
        NameCase{2, IDC_RIGHT_ANSWER1 + 3, "4 - й ответ"},
        NameCase{3, IDC_RIGHT_ANSWER1 + 1, "2 - й ответ"}));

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

INSTANTIATE_TEST_SUITE_P(Windows, EveryControlNamedTest, ::testing::Range(0, 6),
                         [](const auto& info) { return std::string(kWindows[info.param].name); });

} // namespace
} // namespace examora
