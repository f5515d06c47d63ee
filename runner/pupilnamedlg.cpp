// SPDX-License-Identifier: GPL-3.0-or-later
#include "pupilnamedlg.h"

#include "commandids.h"
#include "dataexchange.h"
#include "helpfile.h"
#include "journalids.h"
#include "services.h"

#include <QDialog>

namespace examora {
namespace {

const DialogTemplate kPupilNameTemplate{
    0,
    "Examora ::: Ученик",
    "MS Sans Serif",
    8,
    230,
    58,
    ws::SystemMenu,
    {
        {IDC_STATIC, ControlKind::Static, "Введите фамилию и имя:", 10, 9, 150, 9, 0},
        // A name is only kept in the journal, which holds any script.
        {IDC_PUPIL_NAME, ControlKind::Edit, "", 10, 20, 150, 13,
         cs::TabStop | cs::AutoHScroll | cs::Unicode},
        {IDOK, ControlKind::DefPushButton, "OK", 170, 8, 50, 15, cs::Flat | cs::TabStop},
        {IDCANCEL, ControlKind::PushButton, "Отмена", 170, 27, 50, 15, cs::Flat | cs::TabStop},
    },
    {},
};

} // namespace

CPupilNameDlg::CPupilNameDlg() : Dialog(kPupilNameTemplate) {
    OnCommand(ID_HELP, [] { OpenHelpFile(QStringLiteral("help_name.html")); });
}

void CPupilNameDlg::DoDataExchange(DataExchange& dx) {
    dx.text(IDC_PUPIL_NAME, m_strName);
}

void CPupilNameDlg::OnOK() {
    UpdateData(true);
    if (m_strName.trimmed().isEmpty()) {
        ShowWarning(window(), QStringLiteral("Введите фамилию и имя ученика!"));
        return;
    }
    EndDialog(IDOK);
}

} // namespace examora
