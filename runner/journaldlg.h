#pragma once

#include "journalmodel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QTabWidget;

namespace examora {

class JournalStore;

// "Дополнительно → Журнал результатов...": the teacher's view of the journal. It reads and
// deletes through the store it is given; the SQL stays in the journal module.
class CJournalDlg : public QDialog {
    Q_OBJECT
  public:
    // where: a few words on which journal this is, for the title.
    CJournalDlg(JournalStore& store, const QString& where, QWidget* parent = nullptr);

    // Reads the journal again; false (after saying so) when it cannot be read.
    bool reload();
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
    QTableWidget* analysis() const { return m_analysis; }
    QTabWidget* tabs() const { return m_tabs; }
    QLabel* status() const { return m_status; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* deleteButton() const { return m_delete; }

  private:
    void applyFilter();
    void showDetails();
    void exportCsv();
    void deleteChosen();
    void updateAnalysis();

    JournalStore& m_store;
    JournalModel m_model;
    QComboBox* m_test;
    QCheckBox* m_period;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QLineEdit* m_name;
    QTableView* m_table;
    QPlainTextEdit* m_details;
    QTableWidget* m_analysis;
    QLabel* m_analysisNote;
    QTabWidget* m_tabs;
    QLabel* m_status;
    QPushButton* m_export;
    QPushButton* m_delete;
    QString m_note;
};

} // namespace examora
