// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "itemanalysis.h"
#include "testversion.h"

#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace examora {

// The journal window's page of the item analysis: one test version at a time, of the records
// the window's filters let through. The window fetches the answers; this page shows them.
class ItemAnalysisView : public QWidget {
    Q_OBJECT
  public:
    enum Column {
        NumberColumn,
        QuestionColumn,
        KeyColumn,
        AnsweredColumn,
        FacilityColumn,
        DiscriminationColumn,
        Button1Column,
        FlagColumn = Button1Column + 4,
        ColumnCount
    };

    explicit ItemAnalysisView(QWidget* parent = nullptr);

    // The versions among the filtered records; the one chosen stays chosen while it is there.
    void setVersions(std::vector<TestVersion> versions);
    // nullptr when the filtered records hold none.
    const TestVersion* currentVersion() const;
    void showBusy();
    void showError(const QString& text);
    // fromFile: the questions' texts and keys come from the test file as it was.
    void showAnalysis(const TestVersion& version, ItemAnalysis analysis, bool fromFile);

    QComboBox* versionBox() const { return m_version; }
    QTableWidget* table() const { return m_table; }
    QLabel* note() const { return m_note; }
    QPushButton* exportButton() const { return m_export; }
    // What is shown, for the printed sheet; false before the first analysis.
    bool hasAnalysis() const { return m_hasShown; }
    const TestVersion& analysedVersion() const { return m_analysed; }
    const ItemAnalysis& analysis() const { return m_analysis; }

  signals:
    // Another version is to be shown (chosen by the teacher or left by the filters).
    void versionChanged();

  private:
    void exportCsv();

    std::vector<TestVersion> m_versions;
    QString m_shownSha;
    bool m_hasShown = false;
    ItemAnalysis m_analysis;
    TestVersion m_analysed;
    QComboBox* m_version;
    QLabel* m_note;
    QTableWidget* m_table;
    QPushButton* m_export;
};

} // namespace examora
