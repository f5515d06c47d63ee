// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultsdlg.h"

#include "atomicfile.h"
#include "commandids.h"
#include "dataexchange.h"
#include "helpfile.h"
#include "journalids.h"
#include "runnerids.h"
#include "services.h"

#include <QDialog>

namespace examora {
namespace {

// The results dialog's layout in dialog units.
const DialogTemplate kResultsTemplate{
    135,
    "Examora ::: Результаты",
    "MS Sans Serif",
    8,
    386,
    190,
    ws::SystemMenu,
    {
        {IDOK, ControlKind::DefPushButton, "OK", 321, 10, 50, 15, cs::Flat | cs::TabStop},
        {IDC_WRONG_LIST, ControlKind::Edit, "", 20, 44, 280, 106,
         cs::MultiLine | cs::VScrollBar | cs::TabStop},
        {IDC_STATIC, ControlKind::GroupBox, "Результат:", 13, 7, 294, 151, cs::Flat},
        {IDC_RESULT_CORRECT, ControlKind::Edit, "", 93, 18, 8, 12,
         cs::ReadOnly | cs::AutoHScroll | cs::NoBorder | cs::TabStop},
        {IDC_STATIC, ControlKind::Static, "Правильных ответов", 19, 18, 74, 10, 0},
        {IDC_STATIC, ControlKind::Static, "Вы ответили неправильно:", 19, 32, 93, 8, 0},
        {IDC_STATIC, ControlKind::Static, "Ваш балл:", 157, 18, 38, 10, 0},
        {IDC_RESULT_MARK, ControlKind::Edit, "", 195, 18, 8, 12,
         cs::ReadOnly | cs::AutoHScroll | cs::NoBorder | cs::TabStop},
        {IDC_STATIC, ControlKind::Static, "из", 205, 18, 9, 8, 0},
        {IDC_RESULT_MAX_MARK, ControlKind::Edit, "", 215, 18, 8, 12,
         cs::ReadOnly | cs::AutoHScroll | cs::NoBorder | cs::TabStop},
        {IDC_STATIC, ControlKind::Static, "из", 103, 18, 10, 8, 0},
        {IDC_RESULT_TOTAL, ControlKind::Edit, "", 113, 18, 8, 12,
         cs::ReadOnly | cs::AutoHScroll | cs::NoBorder | cs::TabStop},
        {IDC_STATIC, ControlKind::Static, "Оценка:", 236, 18, 30, 10, 0},
        {IDC_RESULT_SCHOOL_MARK, ControlKind::Edit, "", 266, 18, 8, 12,
         cs::ReadOnly | cs::AutoHScroll | cs::NoBorder | cs::TabStop},
        {IDC_SAVE, ControlKind::PushButton, "Сохранить", 322, 31, 49, 16, cs::Flat | cs::TabStop},
        // Where the journal put the result; empty without a journal. Room for two lines of a
        // long message: it wraps, never cut off.
        {IDC_JOURNAL_LINE, ControlKind::Static, "", 13, 162, 360, 20, cs::NoPrefix},
    },
    {},
};

} // namespace

CResultsDlg::CResultsDlg() : Dialog(kResultsTemplate) {
    OnCommand(IDC_SAVE, [this] { OnSave(); });
    OnCommand(ID_HELP, [] { OpenHelpFile(QStringLiteral("help_marks.html")); });
}

void CResultsDlg::DoDataExchange(DataExchange& dx) {
    dx.control(IDC_SAVE, m_btnSave);
    dx.control(IDOK, m_btnClose);
    dx.text(IDC_RESULT_CORRECT, m_dCorrect);
    dx.text(IDC_WRONG_LIST, m_strWrongList);
    dx.text(IDC_RESULT_MARK, m_nMark);
    dx.text(IDC_RESULT_MAX_MARK, m_nMaxMark);
    dx.text(IDC_RESULT_TOTAL, m_dTotal);
    dx.text(IDC_RESULT_SCHOOL_MARK, m_nSchoolMark);
}

bool CResultsDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_btnSave.SetTooltipText(QStringLiteral("Сохранить результат"));
    m_btnClose.SetTooltipText(QStringLiteral("Закрыть"));
    showJournalLine();
    return true;
}

void CResultsDlg::SetJournalLine(const QString& line, const QString& details) {
    m_strJournalLine = line;
    m_strJournalDetails = details;
    if (window())
        showJournalLine();
}

void CResultsDlg::showJournalLine() {
    QWidget* label = control(IDC_JOURNAL_LINE);
    SetControlText(label, m_strJournalLine);
    // A message longer than its two lines makes the dialog taller rather than lose its end.
    const int needed = label->heightForWidth(label->width());
    if (needed > label->height()) {
        const int more = needed - label->height();
        label->resize(label->width(), needed);
        window()->setFixedHeight(window()->height() + more);
    }
    // The driver's own words for whoever looks after the computers.
    label->setToolTip(m_strJournalDetails.isEmpty()
                          ? QString()
                          : QStringLiteral("Подробнее: ") + m_strJournalDetails);
}

void CResultsDlg::OnSave() {
    FileDialogOptions options;
    options.filter = QStringLiteral(" Text Files (*.txt) |*.txt||");
    options.defaultExtension = QStringLiteral("txt");
    options.confirmOverwrite = true;
    const FileChoice choice = services().saveFileDialog(window(), options);
    if (!choice.accepted)
        return;
    // The list as the main window filled it: nothing typed into the field is taken over, and
    // its lines already end in CR LF.
    if (auto error = WriteFileAtomically(NativePath(choice.path), m_strWrongList))
        services().fileError(window(), *error);
}

} // namespace examora
