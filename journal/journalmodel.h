// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalfilter.h"
#include "journalrecord.h"

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace examora {

// The journal window's table, read in pages: the rows of one filter in the shown order, as many
// as the view has asked for. When the view scrolls to the end of them it asks for more
// (moreWanted); the owner reads the next page after nextKey() and appends it. A click on a
// column's header asks for the rows in that column's order (orderWanted); the owner restarts.
class JournalModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column {
        DateColumn,
        PupilColumn,
        ComputerColumn,
        TestColumn,
        RightColumn,
        MarkColumn,
        SchoolMarkColumn,
        ColumnCount
    };
    // The school mark of a record; the rule is the reports' and the teacher's, not the journal's.
    using SchoolMarkRule = std::function<int(const JournalRecord&)>;

    using QAbstractTableModel::QAbstractTableModel;

    // Empties the table for another filter or a new reading; generation names the reading, so a
    // page of an earlier one is recognised and dropped.
    void restart(int generation);
    int generation() const { return m_generation; }
    // The next page of the current reading; a short one is the last.
    void append(int generation, std::vector<JournalRecord> rows, int pageSize);
    // Where the next page starts; none before the first.
    std::optional<JournalPageKey> nextKey() const;
    bool atEnd() const { return m_atEnd; }
    void setSchoolMarkRule(SchoolMarkRule rule);
    // The order the rows are read in; newest first until a column is chosen.
    const JournalOrder& order() const { return m_order; }

    const JournalRecord& recordAt(int row) const;
    const std::vector<JournalRecord>& loadedRecords() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Keeps the column's order for the next reading and asks for it; the rows themselves are
    // read in that order by the store, never sorted here.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  signals:
    void moreWanted();
    void orderWanted();

  private:
    std::vector<JournalRecord> m_rows;
    SchoolMarkRule m_schoolMark;
    JournalOrder m_order;
    int m_generation = 0;
    bool m_atEnd = true;
    bool m_asked = false; // a page is on its way
};

} // namespace examora
