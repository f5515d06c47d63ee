// SPDX-License-Identifier: GPL-3.0-or-later
#include "builderdlg.h"

#include "authoringids.h"
#include "commandids.h"
#include "dataexchange.h"
#include "examsettingsdlg.h"
#include "helpfile.h"
#include "questioncheck.h"
#include "savetest.h"
#include "services.h"
#include "testfile.h"

#include <QDialog>

namespace examora {

namespace {

constexpr unsigned kButton = cs::TabStop | cs::Flat;
constexpr unsigned kField = cs::TabStop | cs::AutoHScroll;
constexpr unsigned kCounter = cs::TabStop | cs::AutoHScroll | cs::ReadOnly;

// The builder's layout in dialog units.
const DialogTemplate kBuilderTemplate{
    173,
    "Examora ::: TestCreat",
    "MS Sans Serif",
    9,
    385,
    226,
    ws::SystemMenu,
    {
        {IDOK, ControlKind::PushButton, "Закрыть", 292, 195, 72, 15, kButton},
        {IDC_INFO_TEXT, ControlKind::Edit, "", 13, 27, 357, 12, kField},
        {IDC_QUESTION_TEXT, ControlKind::Edit, "", 13, 54, 357, 12, kField},
        {IDC_ANSWER1_TEXT, ControlKind::Edit, "", 59, 87, 266, 12, kField},
        {IDC_ANSWER2_TEXT, ControlKind::Edit, "", 59, 104, 266, 12, kField},
        {IDC_ANSWER3_TEXT, ControlKind::Edit, "", 59, 121, 266, 12, kField},
        {IDC_ANSWER4_TEXT, ControlKind::Edit, "", 59, 138, 266, 12, kField},
        {IDC_RIGHT_ANSWER1, ControlKind::RadioButton, "", 358, 86, 9, 10, cs::Group | cs::Flat},
        {IDC_RIGHT_ANSWER1 + 1, ControlKind::RadioButton, "", 358, 105, 9, 10, cs::Flat},
        {IDC_RIGHT_ANSWER1 + 2, ControlKind::RadioButton, "", 358, 122, 9, 10, cs::Flat},
        {IDC_RIGHT_ANSWER1 + 3, ControlKind::RadioButton, "", 358, 140, 9, 10, cs::Flat},
        {IDC_STATIC, ControlKind::Static, "Пояснение к вопросу (Информация)", 13, 16, 126, 11,
         cs::Group},
        {IDC_STATIC, ControlKind::Static, "Сам вопрос (Вопрос) ", 13, 42, 74, 10, 0},
        {IDC_STATIC, ControlKind::Static, "1 - й ответ", 19, 88, 36, 9, 0},
        {IDC_STATIC, ControlKind::Static, "2 - й ответ", 19, 104, 35, 9, 0},
        {IDC_STATIC, ControlKind::Static, "3 - й ответ", 19, 122, 36, 9, 0},
        {IDC_STATIC, ControlKind::Static, "4 - й ответ", 20, 140, 35, 9, 0},
        {IDC_REMEMBER, ControlKind::PushButton, "Запомнить вопрос", 22, 195, 71, 15, kButton},
        {IDC_SAVE_TEST, ControlKind::PushButton, "Сохранить файл", 111, 195, 72, 15, kButton},
        {IDC_STATIC, ControlKind::GroupBox, "Вопрос", 7, 7, 371, 65, cs::Flat},
        {IDC_STATIC, ControlKind::GroupBox, "Ответы:", 7, 76, 334, 81, cs::Flat},
        {IDC_STATIC, ControlKind::GroupBox, "", 349, 75, 29, 82, cs::Flat},
        {IDC_STATIC, ControlKind::GroupBox, "Управление:", 7, 182, 371, 34, cs::Flat},
        {IDC_BUILDER_HELP, ControlKind::PushButton, "Помощь", 203, 195, 72, 15, kButton},
        {IDC_IN_MEMORY, ControlKind::Edit, "", 53, 166, 13, 12, kCounter},
        {IDC_STATIC, ControlKind::Static, "В памяти", 16, 166, 34, 13, 0},
        {IDC_STATIC, ControlKind::Static, "вопрос (а, ов).", 67, 166, 49, 13, 0},
        {IDC_QUESTION_NO, ControlKind::Edit, "", 180, 16, 13, 8, kCounter},
        {IDC_STATIC, ControlKind::Static, "Вопрос №", 145, 16, 34, 9, 0},
        {IDC_EXAM_SETTINGS, ControlKind::PushButton, "Экзамен...", 312, 13, 58, 12, kButton},
    },
    {},
};

} // namespace

CBuilderDlg::CBuilderDlg() : Dialog(kBuilderTemplate) {
    OnCommand(IDC_REMEMBER, [this] { OnRememberQuestion(); });
    OnCommand(IDC_SAVE_TEST, [this] { OnSaveFile(); });
    OnCommand(IDC_BUILDER_HELP, [this] { OnHelpButton(); });
    OnCommand(IDC_EXAM_SETTINGS, [this] { OnExamSettings(); });
    // F1 too: the builder's page, not the pupil's.
    OnCommand(ID_HELP, [this] { OnHelpButton(); });
}

void CBuilderDlg::Reset() {
    m_nQuestionCount = 0;
    m_strTestText.clear();
    ClearTexts();
    m_nRightAnswer = -1;
    m_nInMemory = 0;
    m_nQuestionNo = 1;
    m_exam.reset();
}

void CBuilderDlg::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    dx.control(IDC_BUILDER_HELP, m_btnHelp);
    dx.control(IDOK, m_btnClose);
    dx.control(IDC_SAVE_TEST, m_btnSave);
    dx.control(IDC_REMEMBER, m_btnRemember);
    dx.control(IDC_EXAM_SETTINGS, m_btnExam);
    dx.text(IDC_QUESTION_TEXT, m_strQuestion);
    dx.text(IDC_ANSWER1_TEXT, m_strAnswer1);
    dx.text(IDC_ANSWER2_TEXT, m_strAnswer2);
    dx.text(IDC_ANSWER3_TEXT, m_strAnswer3);
    dx.text(IDC_ANSWER4_TEXT, m_strAnswer4);
    dx.radio(IDC_RIGHT_ANSWER1, m_nRightAnswer);
    dx.text(IDC_INFO_TEXT, m_strInfo);
    dx.text(IDC_IN_MEMORY, m_nInMemory);
    dx.text(IDC_QUESTION_NO, m_nQuestionNo);
}

bool CBuilderDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_btnSave.SetTooltipText(QStringLiteral("Сохранить тест в файл"));
    m_btnClose.SetTooltipText(QStringLiteral("Закрыть"));
    m_btnRemember.SetTooltipText(QStringLiteral("Запомнить вопрос"));
    m_btnHelp.SetTooltipText(QStringLiteral("Помощь"));
    m_btnExam.SetTooltipText(QStringLiteral("Давать тест как экзамен"));
    return true;
}

void CBuilderDlg::OnRememberQuestion() {
    UpdateData(true);
    const Question typed = Typed();
    QString refusal = MissingInputRefusal(typed);
    if (refusal.isEmpty())
        refusal = UnsafeTextRefusal(typed);
    if (!refusal.isEmpty()) {
        ShowWarning(window(), refusal);
        return;
    }

    ++m_nQuestionCount;
    m_strTestText += FormatQuestionBlock(m_nQuestionCount, typed);
    ClearTexts();
    m_nInMemory = m_nQuestionCount;
    m_nQuestionNo = m_nQuestionCount + 1;
    m_nRightAnswer = -1;
    UpdateData(false);
}

void CBuilderDlg::OnSaveFile() {
    // No copy in: a question typed but not remembered is not part of the test. The builder
    // stays open either way, so the user can go on and save again.
    SaveTestText(window(), m_strTestText, m_exam);
}

void CBuilderDlg::OnExamSettings() {
    EditExamSettings(window(), m_exam, m_nQuestionCount, QStringLiteral("help_creat.html"));
}

void CBuilderDlg::OnHelpButton() {
    OpenHelpFile(QStringLiteral("help_creat.chm"));
}

} // namespace examora
