// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporttable.h"

#include "atomicfile.h"
#include "services.h"

#include <QCollator>
#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>

namespace examora {

SortableItem::SortableItem(const QString& text, QVariant key)
    : QTableWidgetItem(text), m_key(std::move(key)) {}

bool SortableItem::operator<(const QTableWidgetItem& other) const {
    const auto* that = dynamic_cast<const SortableItem*>(&other);
    if (!that)
        return QTableWidgetItem::operator<(other);
    if (m_key.typeId() == QMetaType::QString && that->m_key.typeId() == QMetaType::QString) {
        static const QCollator collator = [] {
            QCollator c;
            c.setCaseSensitivity(Qt::CaseInsensitive);
            c.setNumericMode(true);
            return c;
        }();
        return collator.compare(m_key.toString(), that->m_key.toString()) < 0;
    }
    return QVariant::compare(m_key, that->m_key) == QPartialOrdering::Less;
}

void SetupReportTable(QTableView* table) {
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    // One line of the table's font and a little air: not the style's tall default.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    table->setSortingEnabled(true);
}

void SetReportRow(QTableWidget* table, int row, const std::vector<SortableItem*>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c)
        table->setItem(row, static_cast<int>(c), cells[c]);
}

void SaveReportAs(QWidget* owner, const QString& filter, const QString& extension,
                  const std::function<QByteArray()>& bytes) {
    FileDialogOptions options;
    options.filter = filter;
    options.defaultExtension = extension;
    options.confirmOverwrite = true;
    const FileChoice choice = services().saveFileDialog(owner, options);
    if (!choice.accepted)
        return;
    if (auto error = WriteFileAtomically(NativePath(choice.path), bytes().toStdString()))
        services().fileError(owner, *error);
}

} // namespace examora
