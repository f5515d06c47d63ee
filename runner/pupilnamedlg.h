// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialog.h"

#include <QString>

namespace examora {

// Asked by "Начало" when the settings say so: who takes the test. An empty name is refused.
class CPupilNameDlg : public Dialog {
  public:
    CPupilNameDlg();

    QString m_strName; // as typed, in full Unicode

  protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnOK() override;
};

} // namespace examora
