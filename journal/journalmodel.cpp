#include "journalmodel.h"

#include <QCollator>
#include <QHash>
#include <algorithm>
#include <set>

namespace examora {

void JournalModel::setRecords(std::vector<JournalRecord> records) {
    beginResetModel();
    m_all = std::move(records);
    refilter();
    endResetModel();
}

void JournalModel::setFilter(const JournalFilter& filter) {
    beginResetModel();
    m_filter = filter;
    refilter();
    endResetModel();
}

void JournalModel::setSchoolMarkRule(SchoolMarkRule rule) {
    beginResetModel();
    m_schoolMark = std::move(rule);
    sortVisible();
    endResetModel();
}

void JournalModel::sort(int column, Qt::SortOrder order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The rows chosen stay with their records, wherever the sort puts them: a deletion takes
    // what the teacher sees chosen.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> records;
    records.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before)
        records.push_back(m_visible[static_cast<std::size_t>(index.row())]);
    m_sortColumn = column;
    m_sortOrder = order;
    sortVisible();
    std::vector<int> rowOf(m_all.size(), -1);
    for (std::size_t row = 0; row < m_visible.size(); ++row)
        rowOf[static_cast<std::size_t>(m_visible[row])] = static_cast<int>(row);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.push_back(index(rowOf[static_cast<std::size_t>(records[static_cast<std::size_t>(i)])],
                              before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void JournalModel::sortVisible() {
    if (m_sortColumn < 0 || m_sortColumn >= ColumnCount)
        return;
    // One whole-number key per row, so that 100,000 rows sort without comparing strings or
    // times again and again: texts are ranked once per distinct value.
    std::vector<qint64> key(m_all.size());
    auto rankTexts = [&](auto text) {
        QHash<QString, qint64> rank;
        for (int i : m_visible)
            rank.insert(text(m_all[static_cast<std::size_t>(i)]), 0);
        QStringList distinct = rank.keys();
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(true);
        std::sort(distinct.begin(), distinct.end(), collator);
        for (qsizetype n = 0; n < distinct.size(); ++n)
            rank[distinct[n]] = n;
        for (int i : m_visible)
            key[static_cast<std::size_t>(i)] = rank.value(text(m_all[static_cast<std::size_t>(i)]));
    };
    auto shareKey = [](const JournalRecord& r) {
        // Shares of right answers on one scale of whole numbers: exact enough to order tests of
        // up to a million questions.
        return r.questionCount > 0 ? qint64{r.correctCount} * 1'000'000'000'000 / r.questionCount
                                   : qint64{-1};
    };
    switch (m_sortColumn) {
    case DateColumn:
        for (int i : m_visible)
            key[static_cast<std::size_t>(i)] =
                m_all[static_cast<std::size_t>(i)].finishedUtc.toMSecsSinceEpoch();
        break;
    case PupilColumn:
        rankTexts([](const JournalRecord& r) {
            return r.pupilName.isEmpty() ? QStringLiteral("(%1)").arg(r.login) : r.pupilName;
        });
        break;
    case ComputerColumn:
        rankTexts([](const JournalRecord& r) { return r.computer; });
        break;
    case TestColumn:
        rankTexts([](const JournalRecord& r) { return r.testFileName; });
        break;
    case RightColumn:
        for (int i : m_visible)
            key[static_cast<std::size_t>(i)] = shareKey(m_all[static_cast<std::size_t>(i)]);
        break;
    case MarkColumn:
        for (int i : m_visible)
            key[static_cast<std::size_t>(i)] = m_all[static_cast<std::size_t>(i)].mark;
        break;
    case SchoolMarkColumn:
        for (int i : m_visible)
            key[static_cast<std::size_t>(i)] = schoolMark(m_all[static_cast<std::size_t>(i)]);
        break;
    default:
        break;
    }
    // Stable from the store's order: among equal keys the newest comes first.
    std::sort(m_visible.begin(), m_visible.end());
    std::stable_sort(m_visible.begin(), m_visible.end(), [&](int a, int b) {
        const qint64 ka = key[static_cast<std::size_t>(a)], kb = key[static_cast<std::size_t>(b)];
        return m_sortOrder == Qt::AscendingOrder ? ka < kb : ka > kb;
    });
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
    if (!m_filter.nameText.isEmpty() &&
        !r.pupilName.contains(m_filter.nameText, Qt::CaseInsensitive) &&
        !r.login.contains(m_filter.nameText, Qt::CaseInsensitive))
        return false;
    return true;
}

void JournalModel::refilter() {
    m_visible.clear();
    m_visible.reserve(m_all.size());
    for (std::size_t i = 0; i < m_all.size(); ++i)
        if (passes(m_all[i]))
            m_visible.push_back(static_cast<int>(i));
    sortVisible();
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
    case SchoolMarkColumn:
        return m_schoolMark ? QVariant(schoolMark(r)) : QVariant();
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
