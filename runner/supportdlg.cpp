// SPDX-License-Identifier: GPL-3.0-or-later
#include "supportdlg.h"

#include "commandids.h"
#include "dataexchange.h"

namespace examora {
namespace {

DialogTemplate supportTemplate() {
    using K = ControlKind;
    return {IDD_SUPPORT,
            "Examora ::: поддержка...",
            "MS Sans Serif",
            8,
            234,
            89,
            ws::SystemMenu,
            {
                {IDOK, K::DefPushButton, "OK", 177, 7, 50, 14, cs::Flat | cs::TabStop},
                {IDC_SUPPORT_MAIL_LABEL, K::Static, "E-MAIL:", 81, 72, 27, 11, 0},
                {IDC_STATIC, K::Static,
                 "При Вашем желании, Вы можете подписаться на рассылку уведомлений о выходе "
                 "новых версий программы. ",
                 7, 7, 164, 28, 0},
                {IDC_STATIC, K::Static, "А также задать любой интересующий Вас вопрос.", 7, 35, 178,
                 13, 0},
                {IDC_STATIC, K::Static, "Для этого Вам необходимо знать только этот адрес:", 45, 55,
                 182, 11, 0},
                {IDC_SUPPORT_MAIL, K::Edit, "", 110, 70, 117, 12,
                 cs::ReadOnly | cs::AutoHScroll | cs::TabStop},
            },
            {}};
}

} // namespace

CSupportDlg::CSupportDlg() : Dialog(supportTemplate()) {}

void CSupportDlg::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    dx.text(IDC_SUPPORT_MAIL, m_strAddress);
}

} // namespace examora
