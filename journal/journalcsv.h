#pragma once

#include "journalrecord.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace examora {

// The marks as a Russian spreadsheet opens them directly: UTF-8 with a byte-order mark, ';'
// between fields, CR LF after each row, fields quoted as RFC 4180 asks.
QByteArray JournalCsv(const std::vector<const JournalRecord*>& records);

// One field: quoted when it holds ';', '"', CR or LF, with '"' doubled inside.
QString CsvField(const QString& text);

// The finish time as the pupil's clock showed it.
QString PupilLocalTime(const JournalRecord& record);

} // namespace examora
