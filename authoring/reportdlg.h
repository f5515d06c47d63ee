// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialog.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace examora {

inline constexpr int IDC_REPORT_SUMMARY = 1100;
inline constexpr int IDC_REPORT_LIST = 1101;

// What an import, an export or a check found, one line per finding, before anything is written.
// The owner fills the members; OK goes on (save, write), Cancel drops the conversion. A report
// that leaves nothing to write has only a close button.
class CReportDlg : public Dialog {
  public:
    enum class Kind { Import, Export, Check };

    CReportDlg(Kind kind, bool canWrite);

    QString m_strSummary;
    QStringList m_lines; // "FILE:LINE:COLUMN: ошибка: text"
    // Called with the row of a line double-clicked (or chosen with Enter); none: lines only show.
    std::function<void(int row)> m_onOpenLine;

  protected:
    bool OnInitDialog() override;
};

} // namespace examora
