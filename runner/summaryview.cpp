// SPDX-License-Identifier: GPL-3.0-or-later
#include "summaryview.h"

#include "reportcsv.h"
#include "reporttable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace examora {
namespace {

QString decimal(double value, int decimals) {
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

SortableItem* dateItem(const JournalRecord& r) {
    return new SortableItem(PupilLocalTime(r), r.finishedUtc.toMSecsSinceEpoch());
}

SortableItem* markItem(const JournalRecord& r) {
    // By the mark, then by the share right: two 16s of different tests stay in order.
    return new SortableItem(
        QStringLiteral("%1 из %2").arg(r.mark).arg(r.maxMark),
        r.mark * 1000.0 + (r.questionCount > 0 ? double(r.correctCount) / r.questionCount : 0.0));
}

} // namespace

SummaryView::SummaryView(const MarkThresholds& thresholds, QWidget* parent)
    : QWidget(parent), m_thresholds(thresholds) {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_figures = new QLabel(this);
    m_figures->setWordWrap(true);
    m_figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_marks = new QTableWidget(4, 3, this);
    m_marks->setHorizontalHeaderLabels(
        {QStringLiteral("Оценка"), QStringLiteral("Записей"), QStringLiteral("Доля, %")});
    m_marks->setAccessibleName(QStringLiteral("Распределение оценок"));
    SetupReportTable(m_marks);
    m_marks->sortByColumn(0, Qt::DescendingOrder); // «5» first, as a teacher reads it
    m_marks->setMaximumHeight(m_marks->horizontalHeader()->sizeHint().height() +
                              5 * m_marks->verticalHeader()->defaultSectionSize());
    m_export = new QPushButton(QStringLiteral("Сводка в CSV..."), this);
    m_export->setAutoDefault(false);
    auto* side = new QVBoxLayout;
    side->addWidget(m_figures);
    side->addStretch();
    side->addWidget(m_export, 0, Qt::AlignLeft);
    top->addLayout(side, 1);
    top->addWidget(m_marks, 1);
    layout->addLayout(top);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    m_pupils = new QTableWidget(0, PupilColumnCount, splitter);
    m_pupils->setHorizontalHeaderLabels({QStringLiteral("Ученик"), QStringLiteral("Записей"),
                                         QStringLiteral("Лучший балл"), QStringLiteral("Оценка"),
                                         QStringLiteral("Когда"), QStringLiteral("Последний балл"),
                                         QStringLiteral("Оценка"), QStringLiteral("Когда")});
    m_pupils->setAccessibleName(QStringLiteral("Ученики: лучший и последний результат"));
    m_pupils->setSelectionMode(QAbstractItemView::SingleSelection);
    SetupReportTable(m_pupils);
    auto* historyPage = new QWidget(splitter);
    auto* historyLayout = new QVBoxLayout(historyPage);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    m_historyTitle = new QLabel(historyPage);
    m_history = new QTableWidget(0, HistoryColumnCount, historyPage);
    m_history->setHorizontalHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Тест"),
                                          QStringLiteral("Правильных"), QStringLiteral("Балл"),
                                          QStringLiteral("Оценка")});
    m_history->setAccessibleName(QStringLiteral("История ученика"));
    SetupReportTable(m_history);
    historyLayout->addWidget(m_historyTitle);
    historyLayout->addWidget(m_history, 1);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    connect(m_pupils, &QTableWidget::itemSelectionChanged, this, &SummaryView::showHistory);
    connect(m_export, &QPushButton::clicked, this, &SummaryView::exportCsv);
    setRecords({});
}

void SummaryView::setRecords(std::vector<const JournalRecord*> records) {
    const QString chosen = chosenPupil();
    m_records = std::move(records);
    m_summary = Summarise(m_records, m_thresholds);
    const ClassSummary& s = m_summary;
    m_figures->setText(s.records == 0
                           ? QStringLiteral("Среди отобранных записей нет ни одной.")
                           : QStringLiteral("Записей: %1, учеников: %2.\nСредний балл: %3 из 20.\n"
                                            "Средняя оценка: %4.\nВерных ответов в среднем: %5 %.\n"
                                            "Оценки: «5» от %6 %, «4» от %7 %, «3» от %8 % верных.")
                                 .arg(s.records)
                                 .arg(s.pupils.size())
                                 .arg(decimal(s.averageMark, 1), decimal(s.averageSchoolMark, 2))
                                 .arg(qRound(s.averageShare * 100))
                                 .arg(m_thresholds.forFive)
                                 .arg(m_thresholds.forFour)
                                 .arg(m_thresholds.forThree));
    m_export->setEnabled(s.records > 0);

    m_marks->setSortingEnabled(false);
    for (int mark = 5; mark >= 2; --mark) {
        const int count = s.schoolMarks[static_cast<std::size_t>(mark - 2)];
        const int share = s.records > 0 ? qRound(100.0 * count / s.records) : 0;
        SetReportRow(m_marks, 5 - mark,
                     {new SortableItem(QStringLiteral("«%1»").arg(mark), mark),
                      new SortableItem(QString::number(count), count),
                      new SortableItem(QString::number(share), share)});
    }
    m_marks->setSortingEnabled(true);

    const QSignalBlocker block(m_pupils);
    m_pupils->setSortingEnabled(false);
    m_pupils->setRowCount(static_cast<int>(s.pupils.size()));
    int row = 0;
    for (const PupilSummary& p : s.pupils) {
        const int best = SchoolMarkOf(*p.best, m_thresholds);
        const int last = SchoolMarkOf(*p.last, m_thresholds);
        SetReportRow(m_pupils, row,
                     {new SortableItem(p.pupil, p.pupil),
                      new SortableItem(QString::number(p.records), p.records), markItem(*p.best),
                      new SortableItem(QString::number(best), best), dateItem(*p.best),
                      markItem(*p.last), new SortableItem(QString::number(last), last),
                      dateItem(*p.last)});
        ++row;
    }
    m_pupils->setSortingEnabled(true);
    // The pupil chosen before stays chosen, wherever the sort put the row.
    if (!chosen.isEmpty())
        for (QTableWidgetItem* item : m_pupils->findItems(chosen, Qt::MatchExactly))
            if (item->column() == PupilNameColumn)
                m_pupils->selectRow(item->row());
    m_pupils->resizeColumnsToContents();
    showHistory();
}

QString SummaryView::chosenPupil() const {
    const QList<QTableWidgetItem*> chosen = m_pupils->selectedItems();
    for (QTableWidgetItem* item : chosen)
        if (item->column() == PupilNameColumn)
            return item->text();
    return {};
}

void SummaryView::showHistory() {
    const QString pupil = chosenPupil();
    m_history->setSortingEnabled(false);
    if (pupil.isEmpty()) {
        m_historyTitle->setText(QStringLiteral("Выберите ученика, чтобы увидеть его результаты "
                                               "по порядку."));
        m_history->setRowCount(0);
        return;
    }
    const std::vector<const JournalRecord*> history = PupilHistory(m_records, pupil);
    m_historyTitle->setText(
        QStringLiteral("История: %1, записей: %2").arg(pupil, QString::number(history.size())));
    m_history->setRowCount(static_cast<int>(history.size()));
    int row = 0;
    for (const JournalRecord* r : history) {
        const int school = SchoolMarkOf(*r, m_thresholds);
        SetReportRow(m_history, row++,
                     {dateItem(*r), new SortableItem(r->testFileName, r->testFileName),
                      new SortableItem(
                          QStringLiteral("%1 из %2").arg(r->correctCount).arg(r->questionCount),
                          r->questionCount > 0 ? double(r->correctCount) / r->questionCount : 0.0),
                      markItem(*r), new SortableItem(QString::number(school), school)});
    }
    m_history->setSortingEnabled(true);
    m_history->resizeColumnsToContents();
}

void SummaryView::exportCsv() {
    SaveReportAs(this, QStringLiteral(" CSV Files (*.csv) |*.csv||"), QStringLiteral("csv"),
                 [this] { return SummaryCsv(m_summary, m_thresholds); });
}

} // namespace examora
