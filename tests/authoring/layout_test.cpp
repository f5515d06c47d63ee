// SPDX-License-Identifier: GPL-3.0-or-later
// What both authoring dialogs show: captions, tooltips, the help files, and a layout where every
// text fits its control and each right-answer button stands on the row of its answer.
#include "authoringids.h"
#include "authoringtest.h"
#include "builderdlg.h"
#include "commandids.h"
#include "editordlg.h"
#include "scriptedservices.h"
#include "wraplabel.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace examora {
namespace {

struct Button {
    int id;
    const char* caption;
    const char* tooltip;
};

struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<Dialog>()> make; // reset, as the main window shows it
    const char* caption;
    std::vector<Button> buttons;
    int helpButton;
    const char* helpFile;
};

std::ostream& operator<<(std::ostream& os, const DialogCase& c) {
    return os << c.name;
}

std::unique_ptr<Dialog> makeBuilder() {
    auto d = std::make_unique<CBuilderDlg>();
    d->Reset();
    return d;
}
std::unique_ptr<Dialog> makeEditor() {
    auto d = std::make_unique<CEditorDlg>();
    d->Reset();
    return d;
}

class AuthoringDialog : public ::testing::TestWithParam<DialogCase> {
  protected:
    void SetUp() override {
        dlg = GetParam().make();
        dlg->Create();
        dlg->window()->show();
    }
    test::ScriptedServices services;
    std::unique_ptr<Dialog> dlg;
};

TEST_P(AuthoringDialog, ButtonsCarryTheirCaptionsAndTooltipsAtEveryShowing) {
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        EXPECT_EQ(dlg->window()->windowTitle().toStdString(), GetParam().caption);
        for (const Button& b : GetParam().buttons) {
            auto* button = dlg->control<QPushButton>(b.id);
            ASSERT_NE(button, nullptr) << b.id;
            EXPECT_EQ(button->text().toStdString(), b.caption);
            EXPECT_EQ(button->toolTip().toStdString(), b.tooltip);
        }
        dlg->DestroyWindow();
        dlg->Create();
        dlg->window()->show();
    }
}

TEST_P(AuthoringDialog, RightAnswerButtonsStandOnTheRowsOfTheirAnswers) {
    const auto radios = dlg->radioGroup(IDC_RIGHT_ANSWER1);
    ASSERT_EQ(radios.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const QRect answer = dlg->control(kAnswerTextIds[k])->geometry();
        const int middle = radios[k]->geometry().center().y();
        EXPECT_GE(middle, answer.top()) << "answer " << k + 1;
        EXPECT_LE(middle, answer.bottom()) << "answer " << k + 1;
        EXPECT_TRUE(radios[k]->text().isEmpty());
    }
}

// The ink of every caption lies inside its control, so nothing is cut off.
TEST_P(AuthoringDialog, EveryTextFitsItsControl) {
    for (QWidget* w : dlg->window()->findChildren<QWidget*>()) {
        QString text;
        int room = w->width();
        if (auto* l = qobject_cast<QLabel*>(w)) {
            text = l->text();
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            text = b->text();
            room -= 4; // the frame
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            text = g->title();
            room -= 16; // the frame beside the title
        }
        if (text.isEmpty())
            continue;
        QFont font = w->font();
        if (w == dlg->control(IDC_INFO_CAPTION))
            font = StockGuiFont();
        const QFontMetrics fm(font);
        EXPECT_LE(fm.tightBoundingRect(text).right(), room) << text.toStdString();
        EXPECT_LE(fm.height(), w->height()) << text.toStdString();
    }
}

TEST_P(AuthoringDialog, HelpOpensItsFileFromTheCurrentFolder) {
    QTemporaryDir dir;
    QFile help(dir.filePath(QString::fromUtf8(GetParam().helpFile)));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    services.expectOpenUrl();
    test::Click(*dlg, GetParam().helpButton);
    QDir::setCurrent(previous);
    ASSERT_FALSE(services.asked().empty());
    EXPECT_EQ(QUrl(services.last().text).toLocalFile(), QFileInfo(help).absoluteFilePath());
    EXPECT_FALSE(dlg->isEnded());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, AuthoringDialog,
    ::testing::Values(DialogCase{"Builder",
                                 makeBuilder,
                                 "Examora ::: TestCreat",
                                 {{IDOK, "Закрыть", "Закрыть"},
                                  {IDC_REMEMBER, "Запомнить вопрос", "Запомнить вопрос"},
                                  {IDC_SAVE_TEST, "Сохранить файл", "Сохранить тест в файл"},
                                  {IDC_BUILDER_HELP, "Помощь", "Помощь"}},
                                 IDC_BUILDER_HELP,
                                 "help_creat.chm"},
                      DialogCase{"Editor",
                                 makeEditor,
                                 "Examora ::: TestEdit",
                                 {{IDC_OPEN_TEST, "Открыть", "Открыть файл для редактирования"},
                                  {IDC_NEXT_QUESTION, "Следующий",
                                   "Запомнить вопрос и перейти к следующему"},
                                  {IDC_DELETE_QUESTION, "Удалить", "Удалить текущий вопрос"},
                                  {IDC_ADD_QUESTION, "Добавить", "Добавить вопрос"},
                                  {IDC_SAVE_TEST, "Сохранить файл", "Сохранить тест в файл"},
                                  {IDC_EDITOR_HELP, "Помощь", "Помощь"},
                                  {IDOK, "Закрыть", "Закрыть"}},
                                 IDC_EDITOR_HELP,
                                 "help_edit.chm"}),
    [](const auto& info) { return std::string(info.param.name); });

// The editor's caption label draws itself: in black, on one line of its label.
TEST(EditorCaption, IsDrawnInBlackOnOneLine) {
    test::ScriptedServices services;
    CEditorDlg dlg;
    dlg.Reset();
    dlg.m_lblInfoCaption.SetLabelColour(Qt::red);
    dlg.Create();
    dlg.window()->show();
    EXPECT_EQ(dlg.m_lblInfoCaption.labelColour(), QColor(Qt::black));
    auto* label = dlg.control<QLabel>(IDC_INFO_CAPTION);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(dlg.m_lblInfoCaption.widget(), label);
    const QFontMetrics fm(StockGuiFont());
    EXPECT_EQ(WrapLabelLines(label->text(), label->width(),
                             [&fm](const QString& s) { return fm.horizontalAdvance(s); }),
              QStringList{QStringLiteral("Пояснение к вопросу (Информация)")});
}

} // namespace
} // namespace examora
