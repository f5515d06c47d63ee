// SPDX-License-Identifier: GPL-3.0-or-later
#include "itemanalysisview.h"

#include "reportcsv.h"
#include "reporttable.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace examora {
namespace {

// A flagged question's row: light enough for black text to read.
const QColor kFlagColor(255, 228, 196);

QString keyText(const ItemQuestion& q) {
    QStringList keys;
    for (std::size_t b = 0; b < q.right.size(); ++b)
        if (q.right[b])
            keys << QString::number(b + 1);
    return keys.isEmpty() ? QStringLiteral("—") : keys.join(QStringLiteral(", "));
}

QString questionText(const ItemQuestion& q) {
    if (!q.known)
        return QStringLiteral("(текст неизвестен: файла этой версии теста нет)");
    QString text = q.text;
    for (std::size_t b = 0; b < q.answers.size(); ++b)
        text += QStringLiteral("  %1) %2%3")
                    .arg(QString::number(b + 1), q.answers[b],
                         q.right[b] ? QStringLiteral(" ✔") : QString());
    return text;
}

} // namespace

ItemAnalysisView::ItemAnalysisView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_version = new QComboBox(this);
    m_version->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_version->setMinimumContentsLength(40);
    m_version->setAccessibleName(QStringLiteral("Версия теста"));
    m_version->view()->setAccessibleName(QStringLiteral("Версии теста"));
    auto* label = new QLabel(QStringLiteral("Версия теста:"), this);
    label->setBuddy(m_version);
    m_export = new QPushButton(QStringLiteral("Анализ в CSV..."), this);
    m_export->setAutoDefault(false);
    top->addWidget(label);
    top->addWidget(m_version, 1);
    top->addWidget(m_export);
    layout->addLayout(top);
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    m_table = new QTableWidget(0, ColumnCount, this);
    QStringList headers{QStringLiteral("№"),        QStringLiteral("Вопрос и ответы"),
                        QStringLiteral("Верный"),   QStringLiteral("Ответили"),
                        QStringLiteral("Верно, %"), QStringLiteral("Различение")};
    for (int b = 1; b <= 4; ++b)
        headers << QStringLiteral("Кнопка %1").arg(b);
    headers << QStringLiteral("Замечание");
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setAccessibleName(QStringLiteral("Анализ вопросов"));
    SetupReportTable(m_table);
    layout->addWidget(m_table, 1);

    connect(m_version, &QComboBox::currentIndexChanged, this, &ItemAnalysisView::versionChanged);
    connect(m_export, &QPushButton::clicked, this, &ItemAnalysisView::exportCsv);
    setVersions({});
}

void ItemAnalysisView::setVersions(std::vector<TestVersion> versions) {
    const TestVersion* before = currentVersion();
    const QString chosen = before ? before->sha256 : QString();
    const bool had = before != nullptr;
    m_versions = std::move(versions);
    int at = 0;
    {
        const QSignalBlocker block(m_version);
        m_version->clear();
        for (std::size_t i = 0; i < m_versions.size(); ++i) {
            m_version->addItem(m_versions[i].label());
            if (had && m_versions[i].sha256 == chosen)
                at = static_cast<int>(i);
        }
        m_version->setCurrentIndex(m_versions.empty() ? -1 : at);
    }
    m_version->setEnabled(!m_versions.empty());
    if (m_versions.empty()) {
        m_table->setRowCount(0);
        m_hasShown = false;
        m_export->setEnabled(false);
        m_note->setText(QStringLiteral("Среди отобранных записей нет ни одной. Измените условия "
                                       "отбора вверху окна."));
    }
    emit versionChanged();
}

const TestVersion* ItemAnalysisView::currentVersion() const {
    const int at = m_version->currentIndex();
    return at >= 0 && at < static_cast<int>(m_versions.size())
               ? &m_versions[static_cast<std::size_t>(at)]
               : nullptr;
}

void ItemAnalysisView::showBusy() {
    m_note->setText(QStringLiteral("Подсчёт..."));
}

void ItemAnalysisView::showError(const QString& text) {
    m_note->setText(QStringLiteral("Анализ не получен: ") + text);
}

void ItemAnalysisView::showAnalysis(const TestVersion& version, ItemAnalysis analysis,
                                    bool fromFile) {
    m_analysis = std::move(analysis);
    m_analysed = version;
    m_hasShown = true;
    m_export->setEnabled(true);
    int flagged = 0;
    for (const ItemRow& row : m_analysis.rows)
        flagged += row.flagged() ? 1 : 0;
    QString note = QStringLiteral("Записей этой версии среди отобранных: %1. Различение — доля "
                                  "верных у лучших %2 % минус доля верных у худших %2 % "
                                  "(по %3 чел.).")
                       .arg(m_analysis.takers)
                       .arg(kGroupPercent)
                       .arg(m_analysis.groupSize);
    if (!fromFile)
        note += QStringLiteral(" Файла этой версии нет на месте (%1): верный ответ — тот, что "
                               "засчитан ученикам.")
                    .arg(version.testPath);
    if (flagged > 0)
        note += QStringLiteral(" Выделено вопросов: %1 — проверьте их ключ.").arg(flagged);
    if (m_analysis.rows.empty())
        note += QStringLiteral(" Ответов этих записей в журнале нет: считать нечего.");
    m_note->setText(note);

    m_table->setSortingEnabled(false);
    m_table->setRowCount(static_cast<int>(m_analysis.rows.size()));
    int r = 0;
    for (const ItemRow& row : m_analysis.rows) {
        const int facility = qRound(row.facility * 100);
        std::vector<SortableItem*> cells{
            new SortableItem(QString::number(row.question.number), row.question.number),
            new SortableItem(questionText(row.question), row.question.text),
            new SortableItem(keyText(row.question), keyText(row.question)),
            new SortableItem(QString::number(row.answered), row.answered),
            new SortableItem(row.answered > 0 ? QString::number(facility) : QStringLiteral("—"),
                             row.answered > 0 ? row.facility : -1.0),
            new SortableItem(row.discrimination ? QString::number(*row.discrimination, 'f', 2)
                                                      .replace(QLatin1Char('.'), QLatin1Char(','))
                                                : QStringLiteral("—"),
                             row.discrimination ? *row.discrimination : -2.0)};
        for (std::size_t b = 0; b < row.chosen.size(); ++b) {
            // The right button says so: a 0 under it is nobody right, not nobody at all.
            const QString count = QString::number(row.chosen[b]);
            cells.push_back(new SortableItem(
                row.question.right[b] ? count + QStringLiteral(" ✔ верный") : count,
                row.chosen[b]));
        }
        cells.push_back(new SortableItem(ItemFlagText(row), ItemFlagText(row)));
        for (SortableItem* cell : cells) {
            if (row.flagged())
                cell->setBackground(kFlagColor);
        }
        for (std::size_t b = 0; b < row.chosen.size(); ++b)
            if (row.question.right[b]) {
                QFont bold = m_table->font();
                bold.setBold(true);
                cells[static_cast<std::size_t>(Button1Column) + b]->setFont(bold);
            }
        cells[QuestionColumn]->setToolTip(questionText(row.question));
        SetReportRow(m_table, r++, cells);
    }
    m_table->setSortingEnabled(true);
    m_table->resizeColumnsToContents();
    m_table->setColumnWidth(QuestionColumn, qMin(m_table->columnWidth(QuestionColumn), 360));
}

void ItemAnalysisView::exportCsv() {
    if (!m_hasShown)
        return;
    SaveReportAs(this, QStringLiteral(" CSV Files (*.csv) |*.csv||"), QStringLiteral("csv"),
                 [this] { return ItemAnalysisCsv(m_analysed, m_analysis); });
}

} // namespace examora
