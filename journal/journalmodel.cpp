// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalmodel.h"

namespace examora {

void JournalModel::restart(int generation) {
    beginResetModel();
    m_rows.clear();
    m_generation = generation;
    m_atEnd = false;
    m_asked = true; // the first page is asked for by whoever restarts
    endResetModel();
}

void JournalModel::append(int generation, std::vector<JournalRecord> rows, int pageSize) {
    if (generation != m_generation)
        return;
    m_asked = false;
    m_atEnd = static_cast<int>(rows.size()) < pageSize;
    if (rows.empty())
        return;
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    endInsertRows();
}

std::optional<JournalPageKey> JournalModel::nextKey() const {
    if (m_rows.empty())
        return std::nullopt;
    return PageKeyAfter(m_rows.back(), m_order.key);
}

void JournalModel::setSchoolMarkRule(SchoolMarkRule rule) {
    m_schoolMark = std::move(rule);
    if (!m_rows.empty())
        emit dataChanged(index(0, SchoolMarkColumn),
                         index(static_cast<int>(m_rows.size()) - 1, SchoolMarkColumn));
}

void JournalModel::sort(int column, Qt::SortOrder order) {
    static constexpr JournalSortKey kKeys[ColumnCount] = {
        JournalSortKey::Finished, JournalSortKey::Pupil, JournalSortKey::Computer,
        JournalSortKey::Test, JournalSortKey::Share, JournalSortKey::Mark,
        // The mark grows with the share of right answers under any one set of thresholds.
        JournalSortKey::Share};
    if (column < 0 || column >= ColumnCount)
        return;
    const JournalOrder wanted{kKeys[column], order == Qt::DescendingOrder};
    if (wanted == m_order)
        return;
    m_order = wanted;
    emit orderWanted();
}

const JournalRecord& JournalModel::recordAt(int row) const {
    return m_rows[static_cast<std::size_t>(row)];
}

bool JournalModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_atEnd && !m_asked;
}

void JournalModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    m_asked = true;
    emit moreWanted();
}

int JournalModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int JournalModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JournalModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    const JournalRecord& r = recordAt(index.row());
    switch (index.column()) {
    case DateColumn:
        return PupilLocalTime(r);
    case PupilColumn:
        return PupilShown(r);
    case ComputerColumn:
        return r.computer;
    case TestColumn:
        return r.testFileName;
    case RightColumn:
        return QStringLiteral("%1 из %2").arg(r.correctCount).arg(r.questionCount);
    case MarkColumn:
        return QStringLiteral("%1 из %2").arg(r.mark).arg(r.maxMark);
    case SchoolMarkColumn:
        return m_schoolMark ? QVariant(m_schoolMark(r)) : QVariant();
    default:
        return {};
    }
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case DateColumn:
        return QStringLiteral("Дата");
    case PupilColumn:
        return QStringLiteral("Ученик");
    case ComputerColumn:
        return QStringLiteral("Компьютер");
    case TestColumn:
        return QStringLiteral("Тест");
    case RightColumn:
        return QStringLiteral("Правильных");
    case MarkColumn:
        return QStringLiteral("Балл");
    case SchoolMarkColumn:
        return QStringLiteral("Оценка");
    default:
        return {};
    }
}

} // namespace examora
