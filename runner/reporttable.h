// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QTableWidgetItem>
#include <QVariant>
#include <functional>

class QTableView;
class QTableWidget;
class QWidget;

namespace examora {

// A cell of a report table that sorts by its key (a number, a time, a text), not by the text
// it shows: "9 из 20" before "10 из 20", dates in the order of time.
class SortableItem : public QTableWidgetItem {
  public:
    SortableItem(const QString& text, QVariant key);
    bool operator<(const QTableWidgetItem& other) const override;

  private:
    QVariant m_key;
};

// What every table of the journal window shares: whole rows chosen, nothing edited, rows of
// the font's height, columns sorted by a click on their header.
void SetupReportTable(QTableView* table);

// Fills a row of a report table; sorting is held off by the caller while it fills.
void SetReportRow(QTableWidget* table, int row, const std::vector<SortableItem*>& cells);

// Saves a report where the user chooses, as a file of the kind the filter names (e.g.
// " CSV Files (*.csv) |*.csv||"), asking before one is replaced. bytes() is made only once a
// place is chosen and written whole or not at all; a failure is shown to the user.
void SaveReportAs(QWidget* owner, const QString& filter, const QString& extension,
                  const std::function<QByteArray()>& bytes);

} // namespace examora
