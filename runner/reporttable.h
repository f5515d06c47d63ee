#pragma once

#include <QString>
#include <QTableWidgetItem>
#include <QVariant>

class QTableView;
class QTableWidget;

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

} // namespace examora
