// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "schoolmark.h"
#include "summary.h"

#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace examora {

// The journal window's page of summaries over the records its filters let through: the class
// average and the spread of school marks, each pupil's best and last result, and the history
// of the pupil chosen.
class SummaryView : public QWidget {
    Q_OBJECT
  public:
    enum PupilColumn {
        PupilNameColumn,
        PupilRecordsColumn,
        BestColumn,
        BestMarkColumn,
        BestDateColumn,
        LastColumn,
        LastMarkColumn,
        LastDateColumn,
        PupilColumnCount
    };
    enum HistoryColumn {
        HistoryDateColumn,
        HistoryTestColumn,
        HistoryRightColumn,
        HistoryMarkColumn,
        HistorySchoolMarkColumn,
        HistoryColumnCount
    };

    SummaryView(const MarkThresholds& thresholds, QWidget* parent = nullptr);

    // The records stay the caller's and must outlive the next call.
    void setRecords(std::vector<const JournalRecord*> records);
    const ClassSummary& summary() const { return m_summary; }
    // The pupil whose history is shown; empty when none is chosen.
    QString chosenPupil() const;

    QLabel* figures() const { return m_figures; }
    QTableWidget* marks() const { return m_marks; }
    QTableWidget* pupils() const { return m_pupils; }
    QTableWidget* history() const { return m_history; }
    QPushButton* exportButton() const { return m_export; }

  private:
    void showHistory();
    void exportCsv();

    MarkThresholds m_thresholds;
    std::vector<const JournalRecord*> m_records;
    ClassSummary m_summary;
    QLabel* m_figures;
    QTableWidget* m_marks;
    QTableWidget* m_pupils;
    QLabel* m_historyTitle;
    QTableWidget* m_history;
    QPushButton* m_export;
};

} // namespace examora
