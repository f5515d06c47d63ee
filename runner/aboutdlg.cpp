// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutdlg.h"

#include "buildsettings.h"
#include "commandids.h"
#include "dataexchange.h"
#include "examoraversion.h"

namespace examora {
namespace {

DialogTemplate aboutTemplate() {
    using K = ControlKind;
    return {IDD_ABOUTBOX,
            "О программе Examora",
            "MS Sans Serif",
            8,
            242,
            69,
            0,
            {
                {IDC_STATIC, K::Static, "Examora Version " EXAMORA_VERSION, 76, 8, 77, 8,
                 cs::NoWordWrap | cs::NoPrefix},
                {IDC_STATIC, K::Static, build::kMakerNotice, 7, 40, 94, 10, 0},
                {IDOK, K::DefPushButton, "OK", 185, 3, 50, 16, cs::Flat | cs::TabStop},
                {IDC_MAKER_WEB, K::Static, build::kMakerWebAddress, 102, 40, 95, 9, 0},
                {IDC_MAKER_MAIL, K::Static, build::kMakerMailAddress, 102, 50, 107, 11, 0},
                {IDC_SUPPORT_WEB, K::Static, build::kSupportWebAddress, 109, 26, 77, 8, 0},
                // One line: in the substitute font the text is as wide as its box and would wrap.
                {IDC_STATIC, K::Static, "support by", 74, 26, 34, 9, cs::NoWordWrap},
                {IDC_STATIC, K::Picture, build::kMakerLogo, 9, 9, 59, 25, 0},
                {IDC_STATIC, K::Static, build::kAuthorLine, 38, 50, 60, 10, 0},
            },
            {}};
}

} // namespace

CAboutDlg::CAboutDlg() : Dialog(aboutTemplate()) {}

void CAboutDlg::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    dx.control(IDC_MAKER_WEB, m_lblMakerWeb);
    dx.control(IDC_MAKER_MAIL, m_lblMakerMail);
    dx.control(IDC_SUPPORT_WEB, m_lblSupportWeb);
}

void ShowAboutDialog(QWidget* owner) {
    CAboutDlg dlg;
    dlg.DoModal(owner);
}

} // namespace examora
