#pragma once

#include "journalrecord.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace examora {

struct JournalFilter {
    QString testFileName; // empty: every test
    QDate from, to;       // the pupil's local date; null: open end
    QString nameText;     // part of the pupil's name or login, any case
};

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
        SchoolMarkColumn,
        ColumnCount
    };
    // The school mark of a record; the rule is the reports' and the teacher's, not the journal's.
    using SchoolMarkRule = std::function<int(const JournalRecord&)>;

    using QAbstractTableModel::QAbstractTableModel;

    // Newest first, as the store lists them.
    void setRecords(std::vector<JournalRecord> records);
    void setFilter(const JournalFilter& filter);
    void setSchoolMarkRule(SchoolMarkRule rule);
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
    // Kept through new records and filters; the newest first until a column is chosen.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  private:
    bool passes(const JournalRecord& r) const;
    void refilter();
    void sortVisible();
    int schoolMark(const JournalRecord& r) const { return m_schoolMark ? m_schoolMark(r) : 0; }

    std::vector<JournalRecord> m_all;
    std::vector<int> m_visible;
    JournalFilter m_filter;
    SchoolMarkRule m_schoolMark;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace examora
