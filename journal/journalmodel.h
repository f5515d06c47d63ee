#pragma once

#include "journalfilter.h"
#include "journalrecord.h"

#include <QAbstractTableModel>
#include <QString>
#include <optional>
#include <vector>

namespace examora {

// The journal window's table, read in pages: the rows of one filter in the shown order, as many
// as the view has asked for. When the view scrolls to the end of them it asks for more
// (moreWanted); the owner reads the next page after nextKey() and appends it.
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
        ColumnCount
    };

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

    const JournalRecord& recordAt(int row) const;
    const std::vector<JournalRecord>& loadedRecords() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  signals:
    void moreWanted();

  private:
    std::vector<JournalRecord> m_rows;
    int m_generation = 0;
    bool m_atEnd = true;
    bool m_asked = false; // a page is on its way
};

} // namespace examora
