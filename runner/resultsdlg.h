// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialog.h"
#include "hoverbutton.h"

#include <QString>
#include <string>

namespace examora {

// The result of a finished run and the report of its wrong answers. The main window fills the
// members before each showing; the dialog shows and saves them and changes nothing else.
class CResultsDlg : public Dialog {
  public:
    CResultsDlg();

    CHoverButton m_btnSave;
    CHoverButton m_btnClose;
    double m_dCorrect = 0;
    std::string m_strWrongList; // Windows-1251, each line ending in CR LF: the report as written
    int m_nMark = 0;
    int m_nMaxMark = 0;
    double m_dTotal = 0;
    int m_nSchoolMark = 0;       // 2..5 under the teacher's thresholds
    QString m_strJournalLine;    // where the journal put the result, shown under the figures
    QString m_strJournalDetails; // why it is not yet where it belongs, in the driver's words

    // Also while the dialog is up: the sender may deliver the record meanwhile.
    void SetJournalLine(const QString& line, const QString& details = QString());

  protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;

  private:
    void OnSave();
    void showJournalLine();
};

} // namespace examora
