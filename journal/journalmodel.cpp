#include "journalmodel.h"

#include "journalcsv.h"

#include <set>

namespace examora {

void JournalModel::setRecords(std::vector<JournalRecord> records) {
    beginResetModel();
    m_all = std::move(records);
    refilter();
    endResetModel();
}

QString SearchKey(const QString& text) {
    QString key = text.toCaseFolded();
    key.replace(QChar(0x0451), QChar(0x0435)); // ё (Ё folds to it) → е
    return key;
}

void JournalModel::setFilter(const JournalFilter& filter) {
    beginResetModel();
    m_filter = filter;
    m_nameKey = SearchKey(filter.nameText);
    refilter();
    endResetModel();
}

bool JournalModel::passes(const JournalRecord& r) const {
    if (!m_filter.testFileName.isEmpty() && r.testFileName != m_filter.testFileName)
        return false;
    if (m_filter.from.isValid() || m_filter.to.isValid()) {
        const QDate day = r.finishedUtc.addSecs(r.finishedOffset).toUTC().date();
        if (m_filter.from.isValid() && day < m_filter.from)
            return false;
        if (m_filter.to.isValid() && day > m_filter.to)
            return false;
    }
    if (!m_nameKey.isEmpty() && !SearchKey(r.pupilName).contains(m_nameKey) &&
        !SearchKey(r.login).contains(m_nameKey))
        return false;
    return true;
}

void JournalModel::refilter() {
    m_visible.clear();
    m_visible.reserve(m_all.size());
    for (std::size_t i = 0; i < m_all.size(); ++i)
        if (passes(m_all[i]))
            m_visible.push_back(static_cast<int>(i));
}

const JournalRecord& JournalModel::recordAt(int row) const {
    return m_all[static_cast<std::size_t>(m_visible[static_cast<std::size_t>(row)])];
}

std::vector<const JournalRecord*> JournalModel::visibleRecords() const {
    std::vector<const JournalRecord*> out;
    out.reserve(m_visible.size());
    for (int i : m_visible)
        out.push_back(&m_all[static_cast<std::size_t>(i)]);
    return out;
}

QStringList JournalModel::testNames() const {
    std::set<QString> names;
    for (const JournalRecord& r : m_all)
        names.insert(r.testFileName);
    return QStringList(names.begin(), names.end());
}

int JournalModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_visible.size());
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
        return r.pupilName.isEmpty() ? QStringLiteral("(%1)").arg(r.login) : r.pupilName;
    case ComputerColumn:
        return r.computer;
    case TestColumn:
        return r.testFileName;
    case RightColumn:
        return QStringLiteral("%1 из %2").arg(r.correctCount).arg(r.questionCount);
    case MarkColumn:
        return QStringLiteral("%1 из %2").arg(r.mark).arg(r.maxMark);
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
    default:
        return {};
    }
}

} // namespace examora
