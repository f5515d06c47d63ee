// SPDX-License-Identifier: GPL-3.0-or-later
#include "reportdlg.h"

#include "commandids.h"
#include "dataexchange.h"

#include <QLabel>
#include <QListWidget>

namespace examora {
namespace {

DialogTemplate reportTemplate(CReportDlg::Kind kind, bool canWrite) {
    const char* caption = kind == CReportDlg::Kind::Import   ? "Examora ::: Импорт теста"
                          : kind == CReportDlg::Kind::Export ? "Examora ::: Экспорт теста"
                                                             : "Examora ::: Проверка теста";
    const char* ok = !canWrite                          ? "Закрыть"
                     : kind == CReportDlg::Kind::Import ? "Сохранить..."
                                                        : "Записать";
    DialogTemplate tpl{
        177,
        caption,
        "MS Sans Serif",
        8,
        420,
        226,
        ws::SystemMenu,
        {
            {IDC_REPORT_SUMMARY, ControlKind::Static, "", 7, 7, 406, 18, cs::NoPrefix},
            {IDC_REPORT_LIST, ControlKind::ListBox, "Найдено", 7, 28, 406, 170, cs::TabStop},
            {IDOK, ControlKind::DefPushButton, ok, canWrite ? 298 : 356, 204, 57, 16,
             cs::Flat | cs::TabStop},
        },
        {},
    };
    if (canWrite)
        tpl.controls.push_back({IDCANCEL, ControlKind::PushButton, "Отмена", 359, 204, 54, 16,
                                cs::Flat | cs::TabStop});
    return tpl;
}

} // namespace

CReportDlg::CReportDlg(Kind kind, bool canWrite) : Dialog(reportTemplate(kind, canWrite)) {}

bool CReportDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    if (auto* summary = control<QLabel>(IDC_REPORT_SUMMARY))
        summary->setText(m_strSummary);
    if (auto* list = control<QListWidget>(IDC_REPORT_LIST)) {
        list->addItems(m_lines);
        if (list->count() > 0)
            list->setCurrentRow(0);
        if (m_onOpenLine)
            QObject::connect(
                list, &QListWidget::itemActivated, list,
                [this, list](QListWidgetItem* item) { m_onOpenLine(list->row(item)); });
    }
    return true;
}

} // namespace examora
