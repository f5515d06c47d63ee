// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialog.h"

#include <string>
#include <utility>

namespace examora {

inline constexpr int IDD_SUPPORT = 166;
inline constexpr int IDC_SUPPORT_MAIL_LABEL = 1030;
inline constexpr int IDC_SUPPORT_MAIL = 1032;

// "Examora ::: поддержка...": how to reach the support, with the address in a read-only field
// to select and copy. The main window keeps one and sets the address before each showing.
class CSupportDlg : public Dialog {
  public:
    CSupportDlg();

    // Windows-1251 text, shown at the next showing.
    void SetAddress(std::string address) { m_strAddress = std::move(address); }
    const std::string& address() const { return m_strAddress; }

  protected:
    void DoDataExchange(DataExchange& dx) override;

  private:
    std::string m_strAddress;
};

} // namespace examora
