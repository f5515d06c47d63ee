// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialog.h"
#include "linklabel.h"

class QWidget;

namespace examora {

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDC_MAKER_WEB = 1013;
inline constexpr int IDC_MAKER_MAIL = 1014;
inline constexpr int IDC_SUPPORT_WEB = 1023;

// "О программе Examora": the product line, the maker's logo and notice, and three links. It
// has no close box; OK and Esc close it.
class CAboutDlg : public Dialog {
  public:
    CAboutDlg();

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    CLinkLabel m_lblMakerWeb;
    CLinkLabel m_lblMakerMail;
    CLinkLabel m_lblSupportWeb;
};

// Builds the About dialog for one showing and destroys it afterwards, so that its links start
// unvisited every time.
void ShowAboutDialog(QWidget* owner = nullptr);

} // namespace examora
