// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalmodel.h"
#include "journalreader.h"
#include "schoolmark.h"

#include <QDialog>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTabWidget;
class QTimer;

namespace examora {

class ItemAnalysisView;
class SummaryView;

// "Дополнительно → Журнал результатов...": the teacher's view of the journal. Everything it
// reads or deletes goes through a reader on its own thread, so the window never waits for the
// server, not even to close; the SQL stays in the journal module.
class CJournalDlg : public QDialog {
    Q_OBJECT
  public:
    // open makes the connection (on the reader's thread); where names the journal in the title;
    // the school marks follow thresholds.
    CJournalDlg(JournalReader::Opener open, const QString& where,
                const MarkThresholds& thresholds = {}, QWidget* parent = nullptr);
    ~CJournalDlg() override;

    // Reads the journal again; what it found shows when the reader is done.
    void reload();
    // True while the reader has work of this window in hand, or a typed name is still to be
    // read.
    bool isBusy() const;
    // A line beside the counts, e.g. what still waits to be sent to the server.
    void setNote(const QString& note);

    JournalModel& model() { return m_model; }
    QTableView* table() const { return m_table; }
    QComboBox* testBox() const { return m_test; }
    QCheckBox* periodBox() const { return m_period; }
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QLineEdit* nameEdit() const { return m_name; }
    QPlainTextEdit* details() const { return m_details; }
    ItemAnalysisView* itemAnalysis() const { return m_analysis; }
    SummaryView* summary() const { return m_summary; }
    QTabWidget* tabs() const { return m_tabs; }
    QLabel* status() const { return m_status; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* pdfButton() const { return m_pdf; }

  signals:
    // The reader has finished everything asked of it so far.
    void idle();

  private:
    // Runs job on the reader's thread; then, back on this window's thread, what it returns.
    void ask(JournalReader::Job job);
    // A new reading of the journal with the filter in force: first page, then the counts.
    void query();
    void nextPage();
    void showTestNames(const QStringList& names);
    void failed(const JournalError& error);
    void updateStatus();
    void applyFilter();
    void showDetails();
    void exportCsv();
    void deleteChosen();
    void updateAnalysis();
    // Reads the filter's records for the summary and the analysis when a page of theirs is in
    // front and they are not yet of the current reading.
    void readReports();
    // The sheet of what is in front: the chosen record's, or the class summary; empty with a
    // warning shown when there is none.
    QString sheetInFront(QString* title);
    void printInFront();
    void pdfInFront();
    QString selectionText() const;

    MarkThresholds m_thresholds;
    JournalModel m_model;
    QComboBox* m_test;
    QCheckBox* m_period;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QLineEdit* m_name;
    QTableView* m_table;
    QPlainTextEdit* m_details;
    ItemAnalysisView* m_analysis;
    SummaryView* m_summary;
    QTabWidget* m_tabs;
    QLabel* m_status;
    QPushButton* m_export;
    QPushButton* m_delete;
    QPushButton* m_print;
    QPushButton* m_pdf;
    JournalFilter m_filter;
    qint64 m_matching = -1; // records the filter lets through; -1 until counted
    qint64 m_total = 0;
    bool m_namesWanted = true;
    QTimer* m_nameTyping;
    // The newest reading asked for: older ones still queued on the reader are skipped.
    std::shared_ptr<std::atomic<int>> m_latest = std::make_shared<std::atomic<int>>(0);
    // The records of the filter for the summary and the item analysis, read whole only while
    // one of their pages is in front: a journal of a million rows pages on without them.
    std::vector<JournalRecord> m_reports;
    int m_reportsOf = 0; // the reading m_reports belong to; 0 for none
    QString m_note;
    QString m_readError;
    int m_pending = 0;
    int m_analysisAsked = 0; // counts the analyses asked for; only the last one is shown
    QUuid m_shownDetails;
    std::optional<JournalRecord> m_shownRecord; // the whole record of m_shownDetails, once read
    std::unique_ptr<JournalReader> m_reader;    // last: stopped first, before the widgets go
};

} // namespace examora
