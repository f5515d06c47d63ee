#pragma once

#include "dialog.h"

#include <string>

namespace examora {

// Asked by "Начало" when the settings say so: who takes the test. An empty name is refused.
class CPupilNameDlg : public Dialog {
  public:
    CPupilNameDlg();

    std::string m_strName; // Windows-1251, as typed

  protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnOK() override;
};

} // namespace examora
