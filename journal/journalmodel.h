#pragma once

#include "journalrecord.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace examora {

struct JournalFilter {
    QString testFileName; // empty: every test
    QDate from, to;       // the pupil's local date; null: open end
    QString nameText;     // part of the pupil's name or login, any case, «ё» as «е»
};

// Text as a search compares it: case folded, «ё» read as «е».
QString SearchKey(const QString& text);

// The journal window's table: every record held once, the filter choosing which rows show.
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

    // Newest first, as the store lists them.
    void setRecords(std::vector<JournalRecord> records);
    void setFilter(const JournalFilter& filter);
    const JournalFilter& filter() const { return m_filter; }

    const JournalRecord& recordAt(int row) const;
    std::vector<const JournalRecord*> visibleRecords() const;
    // The test file names of all records, sorted.
    QStringList testNames() const;
    int totalCount() const { return static_cast<int>(m_all.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    bool passes(const JournalRecord& r) const;
    void refilter();

    std::vector<JournalRecord> m_all;
    std::vector<int> m_visible;
    JournalFilter m_filter;
    QString m_nameKey; // SearchKey of the filter's name text
};

} // namespace examora
