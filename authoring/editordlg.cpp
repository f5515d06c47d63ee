// SPDX-License-Identifier: GPL-3.0-or-later
#include "editordlg.h"

#include "authoringids.h"
#include "commandids.h"
#include "cp1251copy.h"
#include "dataexchange.h"
#include "examcheck.h"
#include "examsettingsdlg.h"
#include "helpfile.h"
#include "questioncheck.h"
#include "savetest.h"
#include "services.h"
#include "testfile.h"
#include "testfileoptions.h"
#include "textcodec.h"

#include <QDialog>
#include <algorithm>

namespace examora {

namespace {

constexpr unsigned kButton = cs::TabStop | cs::Flat;
constexpr unsigned kField = cs::TabStop | cs::AutoHScroll;
constexpr unsigned kCounter = cs::TabStop | cs::AutoHScroll | cs::ReadOnly;
constexpr unsigned kBoxedCounter = cs::TabStop | cs::ReadOnly | cs::MultiLine;

// The editor's layout in dialog units.
const DialogTemplate kEditorTemplate{
    175,
    "Examora ::: TestEdit",
    "MS Sans Serif",
    8,
    385,
    226,
    ws::SystemMenu,
    {
        {IDC_STATIC, ControlKind::GroupBox, "Вопрос", 7, 7, 371, 65, cs::Group | cs::Flat},
        {IDC_INFO_CAPTION, ControlKind::Static, "Пояснение к вопросу (Информация)", 13, 16, 126, 11,
         0},
        // Two units further left than drawn (the right edge stays): the substitute for the 8 pt
        // dialog font is wider, and "№" would lose its last pixels.
        {IDC_STATIC, ControlKind::Static, "Вопрос №", 143, 16, 36, 9, 0},
        {IDC_QUESTION_NO, ControlKind::Edit, "", 180, 16, 13, 8, kCounter},
        {IDC_INFO_TEXT, ControlKind::Edit, "", 13, 27, 357, 12, kField},
        {IDC_STATIC, ControlKind::Static, "Сам вопрос (Вопрос) ", 13, 42, 74, 10, 0},
        {IDC_QUESTION_TEXT, ControlKind::Edit, "", 13, 54, 357, 12, kField},
        {IDC_STATIC, ControlKind::GroupBox, "Ответы:", 7, 74, 334, 81, cs::Flat},
        {IDC_STATIC, ControlKind::Static, "1 - й ответ", 19, 86, 36, 9, 0},
        {IDC_ANSWER1_TEXT, ControlKind::Edit, "", 59, 85, 266, 12, kField},
        {IDC_ANSWER2_TEXT, ControlKind::Edit, "", 59, 102, 266, 12, kField},
        {IDC_ANSWER3_TEXT, ControlKind::Edit, "", 59, 119, 266, 12, kField},
        {IDC_ANSWER4_TEXT, ControlKind::Edit, "", 59, 136, 266, 12, kField},
        {IDC_STATIC, ControlKind::Static, "2 - й ответ", 19, 102, 35, 9, 0},
        {IDC_STATIC, ControlKind::Static, "3 - й ответ", 19, 120, 36, 9, 0},
        {IDC_STATIC, ControlKind::Static, "4 - й ответ", 20, 138, 35, 9, 0},
        {IDC_RIGHT_ANSWER1, ControlKind::RadioButton, "", 358, 85, 9, 10, cs::Group | cs::Flat},
        {IDC_RIGHT_ANSWER1 + 1, ControlKind::RadioButton, "", 358, 103, 9, 10, cs::Flat},
        {IDC_RIGHT_ANSWER1 + 2, ControlKind::RadioButton, "", 358, 121, 9, 10, cs::Flat},
        {IDC_RIGHT_ANSWER1 + 3, ControlKind::RadioButton, "", 358, 138, 9, 10, cs::Flat},
        {IDC_STATIC, ControlKind::GroupBox, "", 349, 73, 29, 82, cs::Flat},
        {IDOK, ControlKind::PushButton, "Закрыть", 328, 199, 48, 14, kButton},
        {IDC_SAVE_TEST, ControlKind::PushButton, "Сохранить файл", 202, 199, 67, 14, kButton},
        {IDC_STATIC, ControlKind::GroupBox, "Управление:", 7, 184, 373, 36, cs::Flat},
        {IDC_EDITOR_HELP, ControlKind::PushButton, "Помощь", 274, 199, 49, 14, kButton},
        {IDC_IN_MEMORY, ControlKind::Edit, "", 53, 166, 13, 12, kCounter},
        {IDC_STATIC, ControlKind::Static, "В памяти", 16, 166, 34, 13, 0},
        {IDC_STATIC, ControlKind::Static, "вопрос (а, ов).", 67, 166, 49, 13, 0},
        {IDC_OPEN_TEST, ControlKind::PushButton, "Открыть", 11, 199, 40, 14, kButton},
        {IDC_NEXT_QUESTION, ControlKind::PushButton, "Следующий", 56, 199, 47, 14, kButton},
        {IDC_STATIC, ControlKind::GroupBox, "Всего:", 144, 158, 48, 26, cs::Flat},
        {IDC_TEST_TOTAL, ControlKind::Edit, "", 150, 167, 33, 12, kBoxedCounter},
        {IDC_TEST_FILE_NAME, ControlKind::Edit, "", 275, 167, 97, 12, kBoxedCounter},
        {IDC_STATIC, ControlKind::GroupBox, "Текущий файл:", 268, 158, 111, 25, cs::Flat},
        {IDC_TEST_REMAINING, ControlKind::Edit, "", 212, 167, 38, 12, kBoxedCounter},
        {IDC_STATIC, ControlKind::GroupBox, "Еще:", 206, 158, 48, 26, cs::Flat},
        {IDC_DELETE_QUESTION, ControlKind::PushButton, "Удалить", 108, 199, 42, 14, kButton},
        {IDC_ADD_QUESTION, ControlKind::PushButton, "Добавить", 155, 199, 42, 14, kButton},
        {IDC_EXAM_SETTINGS, ControlKind::PushButton, "Экзамен...", 312, 13, 58, 12, kButton},
    },
    {},
};

const QString kOpenFileFirst = QStringLiteral("Откройте файл тестов!");

} // namespace

CEditorDlg::CEditorDlg() : Dialog(kEditorTemplate) {
    OnCommand(IDC_OPEN_TEST, [this] { OnOpenFile(); });
    OnCommand(IDC_NEXT_QUESTION, [this] { OnNextQuestion(); });
    OnCommand(IDC_DELETE_QUESTION, [this] { OnDeleteQuestion(); });
    OnCommand(IDC_ADD_QUESTION, [this] { OnAddQuestion(); });
    OnCommand(IDC_SAVE_TEST, [this] { OnSaveFile(); });
    OnCommand(IDC_EDITOR_HELP, [this] { OnHelpButton(); });
    OnCommand(IDC_EXAM_SETTINGS, [this] { OnExamSettings(); });
    // F1 too: the editor's page, not the pupil's.
    OnCommand(ID_HELP, [this] { OnHelpButton(); });
}

void CEditorDlg::Reset() {
    m_strTestText.clear();
    ClearTexts();
    m_strFilePath.clear();
    m_strFileName.clear();
    m_nRightAnswer = -1;
    m_nQuestionNo = 0;
    m_nInMemory = 0;
    m_nTotal = 0;
    m_nRemaining = 0;
    m_exam.reset();
}

void CEditorDlg::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    dx.control(IDOK, m_btnClose);
    dx.control(IDC_OPEN_TEST, m_btnOpen);
    dx.control(IDC_NEXT_QUESTION, m_btnNext);
    dx.control(IDC_SAVE_TEST, m_btnSave);
    dx.control(IDC_DELETE_QUESTION, m_btnDelete);
    dx.control(IDC_EDITOR_HELP, m_btnHelp);
    dx.control(IDC_ADD_QUESTION, m_btnAdd);
    dx.control(IDC_EXAM_SETTINGS, m_btnExam);
    dx.control(IDC_INFO_CAPTION, m_lblInfoCaption);
    dx.text(IDC_IN_MEMORY, m_nInMemory);
    dx.text(IDC_QUESTION_NO, m_nQuestionNo);
    dx.text(IDC_INFO_TEXT, m_strInfo);
    dx.text(IDC_QUESTION_TEXT, m_strQuestion);
    dx.radio(IDC_RIGHT_ANSWER1, m_nRightAnswer);
    dx.text(IDC_ANSWER1_TEXT, m_strAnswer1);
    dx.text(IDC_ANSWER2_TEXT, m_strAnswer2);
    dx.text(IDC_ANSWER3_TEXT, m_strAnswer3);
    dx.text(IDC_ANSWER4_TEXT, m_strAnswer4);
    dx.text(IDC_TEST_TOTAL, m_nTotal);
    dx.text(IDC_TEST_REMAINING, m_nRemaining);
    dx.text(IDC_TEST_FILE_NAME, m_strFileName);
}

bool CEditorDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_lblInfoCaption.SetLabelColour(QColor(0, 0, 0));
    m_btnSave.SetTooltipText(QStringLiteral("Сохранить тест в файл"));
    m_btnClose.SetTooltipText(QStringLiteral("Закрыть"));
    m_btnNext.SetTooltipText(QStringLiteral("Запомнить вопрос и перейти к следующему"));
    m_btnHelp.SetTooltipText(QStringLiteral("Помощь"));
    m_btnAdd.SetTooltipText(QStringLiteral("Добавить вопрос"));
    m_btnDelete.SetTooltipText(QStringLiteral("Удалить текущий вопрос"));
    m_btnOpen.SetTooltipText(QStringLiteral("Открыть файл для редактирования"));
    m_btnExam.SetTooltipText(QStringLiteral("Давать тест как экзамен"));
    return true;
}

void CEditorDlg::TakeBlock(const QuestionBlockLines& block) {
    const Question q = QuestionFromBlock(block);
    SetTexts(q);
    // Not cleared first: a block without a marked answer keeps the choice.
    if (q.right >= 0)
        m_nRightAnswer = q.right;
}

void CEditorDlg::OnOpenFile() {
    FileChoice choice = services().openFileDialog(window(), TestFileDialogOptions(false));
    if (!choice.accepted || !OfferCp1251Copy(window(), choice))
        return;
    OpenFile(choice);
    UpdateData(false);
}

void CEditorDlg::OpenAt(const FileChoice& file, int question) {
    if (!OpenFile(file))
        return;
    // The questions before it are kept as they stand, as if "Далее" had been pressed for each.
    while (m_nQuestionNo < question && QuestionIsCurrent() && m_nRemaining > 0 &&
           KeepAndAdvance()) {
    }
}

bool CEditorDlg::OpenFile(const FileChoice& choice) {
    const std::string path = NativePath(choice.path);
    int lineCount = 0;
    QuestionBlockLines first;
    if (auto error = CountTestLinesAndReadFirstBlock(path, lineCount, first)) {
        services().fileError(window(), *error);
        return false;
    }
    // A new walk: nothing kept from an earlier file survives.
    m_nAddMode = 0;
    m_walk.Start(lineCount);
    m_nTotal = m_walk.QuestionCount();
    m_nRemaining = m_nTotal - 1;
    m_strFilePath = path;
    m_strFileName = ToCp1251(choice.fileName);
    m_nQuestionNo = 1;
    m_strTestText.clear();
    m_nInMemory = 0;
    TakeBlock(first);
    ReadExamSettings(path);
    return true;
}

void CEditorDlg::ReadExamSettings(const std::string& testPath) {
    m_exam.reset();
    ExamSettingsRead read;
    if (auto error = ReadExamSettingsFile(testPath, read)) {
        services().fileError(window(), *error);
        return;
    }
    if (read.fault) {
        QString where = PathFromNative(ExamSettingsPath(testPath));
        if (read.fault->line > 0)
            where += QStringLiteral(", строка %1").arg(read.fault->line);
        ShowWarning(
            window(),
            QStringLiteral("Настройки экзамена не читаются (%1): %2. Тест открыт без них.")
                .arg(where, QString::fromStdString(formats::ExamSettingsFaultText(*read.fault))));
        return;
    }
    if (read.found)
        m_exam = read.settings;
}

void CEditorDlg::OnExamSettings() {
    EditExamSettings(window(), m_exam, std::max(m_nTotal, m_nInMemory),
                     QStringLiteral("help_edit.html"));
}

void CEditorDlg::OnNextQuestion() {
    if (m_strFilePath.empty()) {
        ShowWarning(window(), kOpenFileFirst);
        return;
    }
    if (m_nAddMode > 0) {
        ShowWarning(window(), QStringLiteral("Для добавления используйте кнопку <Добавить>!"));
        return;
    }
    UpdateData(true);
    if (!QuestionIsCurrent()) {
        EndStep();
        UpdateData(false);
        return;
    }
    KeepAndAdvance();
    UpdateData(false);
}

bool CEditorDlg::KeepAndAdvance() {
    // The question on screen is kept as it stands, empty texts included, but never with a
    // character that would make the new file read differently.
    const Question typed = Typed();
    if (const QString refusal = UnsafeTextRefusal(typed); !refusal.isEmpty()) {
        ShowWarning(window(), refusal);
        return false;
    }
    QuestionBlockLines next;
    if (auto error = ReadQuestionBlock(m_strFilePath, m_walk.readPos, next)) {
        services().fileError(window(), *error);
        return false;
    }
    m_strTestText += FormatQuestionBlock(m_nQuestionNo, typed);
    m_nInMemory = m_nQuestionNo;
    TakeBlock(next);
    m_walk.NextBlock();
    if (m_walk.ShownBlockPastTheEnd())
        EndStep();
    else
        ++m_nQuestionNo;
    if (m_nRemaining != 0)
        --m_nRemaining;
    return true;
}

void CEditorDlg::OnDeleteQuestion() {
    if (m_strFilePath.empty()) {
        ShowWarning(window(), kOpenFileFirst);
        return;
    }
    if (m_nAddMode > 0) {
        ShowWarning(window(), QStringLiteral("Удаление не возможно, т.к. включен режим ДОБАВИТЬ!"));
        return;
    }
    if (!AskYesNo(window(), QStringLiteral("Вы действительно хотите удалить этот вопрос?"),
                  QStringLiteral("УДАЛЕНИЕ!")))
        return;
    if (!QuestionIsCurrent()) {
        EndStep();
        UpdateData(false);
        return;
    }
    QuestionBlockLines next;
    if (auto error = ReadQuestionBlock(m_strFilePath, m_walk.readPos, next)) {
        services().fileError(window(), *error);
        return;
    }
    // No copy in: the question on screen is left out, with whatever was typed into it.
    TakeBlock(next);
    m_walk.NextBlock();
    --m_nTotal;
    if (m_walk.ShownBlockPastTheEnd())
        EndStep();
    if (m_nRemaining != 0)
        --m_nRemaining;
    UpdateData(false);
}

void CEditorDlg::OnAddQuestion() {
    if (m_strFilePath.empty()) {
        ShowWarning(window(), kOpenFileFirst);
        return;
    }
    // More kept than counted happens when the file's last block is incomplete; adding after it
    // must stay possible.
    if (m_nInMemory < m_nTotal) {
        ShowWarning(window(), QStringLiteral("Вы должны просмотреть все вопросы!"));
        return;
    }
    if (m_nAddMode == 0) {
        ClearTexts();
        m_nRightAnswer = -1;
        m_nQuestionNo = m_nInMemory + 1;
        UpdateData(false);
        m_nAddMode = 1;
        return;
    }

    UpdateData(true);
    const Question typed = Typed();
    QString refusal = MissingInputRefusal(typed);
    if (refusal.isEmpty())
        refusal = UnsafeTextRefusal(typed);
    if (!refusal.isEmpty()) {
        ShowWarning(window(), refusal);
        return;
    }
    m_strTestText += FormatQuestionBlock(m_nQuestionNo, typed);
    ClearTexts();
    ++m_nQuestionNo;
    ++m_nInMemory;
    ++m_nTotal;
    m_nRightAnswer = -1;
    UpdateData(false);
    if (!AskYesNo(window(), QStringLiteral("Вы хотите добавить еще вопрос?"),
                  QStringLiteral("ДОБАВЛЕНИЕ!")))
        OnSaveFile();
}

void CEditorDlg::OnSaveFile() {
    // No copy in: only the questions already kept are written. Closing comes only after the
    // file is written; a failed save keeps everything for another try.
    if (SaveTestText(window(), m_strTestText, m_exam))
        OnOK();
}

void CEditorDlg::OnHelpButton() {
    OpenHelpFile(QStringLiteral("help_edit.chm"));
}

void CEditorDlg::EndStep() {
    m_strInfo = ToCp1251(QStringLiteral("Конец файла"));
    UpdateData(false);
    if (AskYesNo(window(),
                 QStringLiteral("Конец файла! Вопросов больше нет! Вы хотите добавить вопрос?"),
                 QStringLiteral("ВОПРОС!")))
        OnAddQuestion();
    else
        OnSaveFile();
}

} // namespace examora
